// The export of N ticked S-2240 rows (default 1,000; three risk factors with
// two EPIs each, one responsible professional) through TGerareSocial with the
// real eSocial data module against the stand-in server in this process, over
// loopback HTTP: the loader's reads, the model, the copy into the component,
// the signature, the schema check and the files. Beside it, in interleaved
// pairs, the provider reads the loader makes for the same rows, timed alone
// (the children of each row reopened as the loader reopens them). Target: the
// export at most 2 times the reads.
#include "core/config/configuracao.h"
#include "core/datamodules/ArqMain.h"
#include "core/session/sessao.h"
#include "esocial/datamodules/ArqeSocial.h"
#include "esocial/geracao/gerar.h"
#include "esocial/geracao/modelo/s2240.h"
#include "pairs.h"
#include "platform/catalog/builtin.h"
#include "platform/data/dataset.h"
#include "platform/xml/testing/a1emmemoria.h"
#include "resources/esocial/esquemas.h"
#include "server/appserver/appserver.h"
#include "servidordemo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// A valid CPF from nine digits.
QString cpfDe(long base)
{
    QString d = QStringLiteral("%1").arg(base % 1000000000L, 9, 10, QLatin1Char('0'));
    for (int n = 9; n <= 10; ++n) {
        int s = 0;
        for (int i = 0; i < n; ++i)
            s += d[i].digitValue() * (n + 1 - i);
        const int r = (s * 10) % 11;
        d += QString::number(r == 10 ? 0 : r);
    }
    return d;
}

void abre(qv::data::TClientDataSet* ds, std::initializer_list<std::pair<const char*, QVariant>> params)
{
    ds->Close();
    for (const auto& p : params)
        ds->Params().ParamByName(QLatin1String(p.first)).SetValue(p.second);
    ds->Open();
}

} // namespace

int main(int argc, char** argv)
{
    const long total = qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_LINHAS", 1000);
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    qv::core::DefinePastaExecutavel(dir.path());
    qv::resources::gravaEsquemasESocial(dir.filePath(QStringLiteral("eSocial/Schemas")) + QLatin1Char('/'));
    const QString certificado = dir.filePath(QStringLiteral("a1.pfx"));
    {
        QFile f(certificado);
        f.open(QIODevice::WriteOnly);
        f.write(qv::xml::teste::a1EmMemoria("EMPRESA TESTE LTDA:12345678000190", "bench"));
    }

    qv::appserver::AppServer server(qvbench::configDemo("quilvane", "s3gr3d0"), qv::catalog::builtin());
    server.start();
    qv::appserver::Database& db = server.db();
    // The demo company's operators' GHE: three factors, each with two EPIs.
    db.exec(QStringLiteral("INSERT INTO GHEEPI (EPINUMERO, GHECODIGO, RISCODIGO, AGTCODIGO, EPIID, EPICA, EPIEFICAZ, "
                           "EPIMEDPROTECAO) VALUES (900, 40, 2, 41, 1, '40001', 1, 'S'), (901, 40, 2, 41, 2, '40002', "
                           "0, 'N')"),
        {});
    db.exec(QStringLiteral("BEGIN"));
    for (long i = 0; i < total; ++i) {
        const long codigo = 100000 + i;
        db.exec(QStringLiteral("INSERT INTO FUNCIONARIO (FUNCODIGO, EMPCODIGO, NUCCODIGO, FUNNOME, FUNCPF, FUNNIT, "
                               "FUNSTATUS) VALUES (?, 40, 1, ?, ?, ?, 1)"),
            {qint64(codigo), QStringLiteral("Operador %1").arg(i), cpfDe(400000000L + i),
                QStringLiteral("2%1").arg(i, 10, 10, QLatin1Char('0'))});
        db.exec(QStringLiteral("INSERT INTO FUNPROFISSIOGRAFIA (FUNCODIGO, EMPCODIGO, ANACODIGO, SETCODIGO, FCOCODIGO, "
                               "CGOCODIGO, GHECODIGO, FUNATIVO, FUNDTINICIO) VALUES (?, 40, 40, 40, 40, 40, 40, 1, "
                               "'2024-01-02')"),
            {qint64(codigo)});
    }
    db.exec(QStringLiteral("COMMIT"));

    TdmArqMain main;
    qvbench::conectaDemo(main, server.httpPort(), "quilvane", "s3gr3d0");
    Sessao.UsuCodigo = 1;
    TdmArqeSocial modulo;
    dmArqeSocial = &modulo;
    qv::data::TClientDataSet* s = modulo.cdsEventoS2240;
    abre(s, {{"EMPCODIGO", 40}, {"TP", 3}});
    int marcadas = 0;
    for (s->First(); !s->Eof(); s->Next()) {
        if (s->FieldByName(QStringLiteral("FUNCODIGO"))->AsInteger() < 100000)
            continue;
        s->Edit();
        s->FieldByName(QStringLiteral("SELECIONADO"))->SetAsString(QStringLiteral("S"));
        s->Post();
        ++marcadas;
    }

    int eventos = 0;
    auto exporta = [&] {
        QDir(dir.filePath(QStringLiteral("eSocial"))).removeRecursively();
        qv::resources::gravaEsquemasESocial(dir.filePath(QStringLiteral("eSocial/Schemas")) + QLatin1Char('/'));
        const double t0 = qvbench::now();
        TGerareSocial g;
        g.SetGerarEventoS2240(true);
        QString retorno;
        if (!g.Gerar(certificado, QStringLiteral("bench"), QString(), QString(), false, true, retorno))
            std::printf("export failed: %s\n", retorno.left(300).toUtf8().constData());
        const double t = qvbench::now() - t0;
        eventos = g.S2240().Count();
        return t;
    };
    // The loader's reads alone: per ticked row its factors, dangerous
    // activities, the protections of each factor and the professionals.
    auto leituras = [&] {
        const double t0 = qvbench::now();
        s->SetFilter(QStringLiteral("SELECIONADO='S'"));
        s->SetFiltered(true);
        for (s->First(); !s->Eof(); s->Next()) {
            const int ghe = s->FieldByName(QStringLiteral("GHECODIGO"))->AsInteger();
            abre(modulo.cdsEventoS2240fatRisco, {{"GHECODIGO", ghe}});
            abre(modulo.cdsEventoS2240PericInsal, {{"GHECODIGO", ghe}});
            for (modulo.cdsEventoS2240fatRisco->First(); !modulo.cdsEventoS2240fatRisco->Eof();
                 modulo.cdsEventoS2240fatRisco->Next())
                abre(modulo.cdsEventoS2240epcEpi,
                    {{"GHECODIGO", ghe},
                        {"RISCODIGO", modulo.cdsEventoS2240fatRisco->FieldByName(QStringLiteral("RISCODIGO"))->Value()},
                        {"AGTCODIGO", modulo.cdsEventoS2240fatRisco->FieldByName(QStringLiteral("AGTCODIGO"))->Value()},
                        {"CLICODIGO", 1}});
            abre(modulo.cdsEventoS2240respReg, {{"ANACODIGO", s->FieldByName(QStringLiteral("ANACODIGO"))->Value()}});
        }
        s->SetFiltered(false);
        s->SetFilter(QString());
        return qvbench::now() - t0;
    };
    const int pairs = qvbench::pairCount(5);
    std::printf("rows ticked: %d, pairs: %d\n", marcadas, pairs);
    const qvbench::Ratios r = qvbench::interleaveMeasured(exporta, leituras, pairs);
    std::printf("events exported: %d\n", eventos);
    const bool ok = qvbench::report("S-2240 export vs the loader's provider reads", r, 2.0, true, "s", 1.0);
    dmArqeSocial = nullptr;
    return ok ? 0 : 1;
}
