// The employee spreadsheet import (10,000 rows unless --size=N) against the stand-in server (in
// this process, over loopback HTTP), beside the same employees applied to the
// same provider as raw deltas of the import's batch size, interleaved in pairs in
// the same run (target: the import at most 2 times the raw deltas). Each sample
// imports new employees (their CPFs differ from one sample to the next). Prints
// the medians, the time per row and the process's peak resident memory.
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/testing/nivelacesso.h"
#include "core/util/assinatura.h"
#include "medicine/datamodules/ArqClinico.h"
#include "pairs.h"
#include "platform/catalog/builtin.h"
#include "platform/sys/clock.h"
#include "platform/ui/spellcheck.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"
#include "registry/importacao/comum.h"
#include "registry/importacao/importacaofuncionario.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "server/appserver/appserver.h"
#include "servidordemo.h"

#include <xlsxwriter.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

#include <sys/resource.h>

namespace {

const char* kUser = "bench";
const char* kPassword = "bench-only";

QString cpf(int amostra, int i)
{
    return QStringLiteral("%1%2").arg(10 + amostra, 2, 10, QLatin1Char('0')).arg(i, 9, 10, QLatin1Char('0'));
}

void planilha(const QString& caminho, const QString& cnpj, int amostra, int linhas)
{
    lxw_workbook* wb = workbook_new(caminho.toLocal8Bit().constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    const char* cab[] = {"Empresa Cnpj", "Cpf", "Nome", "Nascimento", "Sexo", "Situação", "Matricula"};
    for (int j = 0; j < 7; ++j)
        worksheet_write_string(ws, 0, lxw_col_t(j), cab[j], nullptr);
    for (int i = 0; i < linhas; ++i) {
        const lxw_row_t r = lxw_row_t(i + 1);
        worksheet_write_string(ws, r, 0, cnpj.toUtf8().constData(), nullptr);
        worksheet_write_string(ws, r, 1, cpf(amostra, i).toUtf8().constData(), nullptr);
        worksheet_write_string(
            ws, r, 2, QStringLiteral("Funcionário %1 %2").arg(amostra).arg(i).toUtf8().constData(), nullptr);
        worksheet_write_number(ws, r, 3, 30000 + i % 9000, nullptr);
        worksheet_write_string(ws, r, 4, i % 2 ? "Masculino" : "Feminino", nullptr);
        worksheet_write_string(ws, r, 5, "A", nullptr);
        worksheet_write_string(ws, r, 6, QStringLiteral("B%1").arg(i).toUtf8().constData(), nullptr);
    }
    workbook_close(wb);
}

} // namespace

int main(int argc, char** argv)
{
    const long linhas = qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_FUNCIONARIOS", 10000);
    QApplication app(argc, argv);
    QTemporaryDir temp;
    qputenv("TEMP", temp.path().toLocal8Bit());
    QDir::setCurrent(temp.path());
    qv::appserver::AppServer server(qvbench::configDemo(kUser, kPassword), qv::catalog::builtin());
    server.start();

    TdmArqMain main;
    qvbench::conectaDemo(main, server.httpPort(), kUser, kPassword);
    // The spelling dictionary loads on a worker thread once the login is done: it
    // is there before the timing, rather than sharing the first samples' CPU.
    if (qv::ui::TCheckAsYouType* corretor = qv::ui::CheckAsYouType())
        corretor->IsMisspelt(QStringLiteral("atenção"));
    Sessao.UsuCodigo = 1;
    // The record stamp as the program makes it: the server's clock asked at each post.
    ContextoAssinatura ctx;
    ctx.horaServidor = [&main] {
        TsmPrincipalClient proxy(main.sqlDataSnap.DBXConnection());
        return proxy.AcertaDataHora();
    };
    ctx.nucleo = [] { return Sessao.NucCodigo; };
    ctx.usuario = [] { return Sessao.UsuCodigo; };
    DefineContextoAssinatura(ctx);
    TdmArqCadastroGeral cadastro;
    dmArqCadastroGeral = &cadastro;
    TdmArqConsulta consulta;
    dmArqConsulta = &consulta;
    TdmArqAdmCadEmpresa empresa;
    dmArqAdmCadEmpresa = &empresa;
    TdmArqClinico clinico;
    TdmArqAnaliseRisco analise;
    TTabelaNivelAcesso acesso;
    acesso.Linhas[QStringLiteral("04001002")] = TNivelAcesso{1, 1, 1, 1, 1, 1};
    acesso.Instala();
    qv::registry::importacao::AbreArquivoLog = [](const QString&) {};
    const QString cnpj
        = server.db().scalar(QStringLiteral("SELECT EMPCNPJ FROM EMPRESA WHERE EMPCODIGO = 1")).toString();

    const int pairs = qvbench::pairCount(3);
    // Sheets written before timing: one per sample of the import.
    for (int s = 0; s <= pairs; ++s)
        planilha(temp.filePath(QStringLiteral("f%1.xlsx").arg(s)), cnpj, s, int(linhas));
    std::printf("employees: %ld, pairs: %d\n", linhas, pairs);

    int amostraA = 0, amostraB = 50;
    bool falhou = false;
    // Round trips: the requests the server received during each sample.
    long long idasA = 0, idasB = 0;
    auto importa = [&] {
        const long long antes = server.control().requests.load();
        QString retorno;
        if (!TImportacaoFuncionario::ImportarPlanilha(
                temp.filePath(QStringLiteral("f%1.xlsx").arg(amostraA)), {}, retorno))
            falhou = true;
        idasA += server.control().requests.load() - antes;
        ++amostraA;
    };
    // The same employees (fields as the import writes them) in one delta of the provider.
    qv::data::TClientDataSet* f = clinico.cdsFuncionario;
    const int lote = qv::registry::importacao::kLinhasPorLote;
    auto delta = [&] {
        const long long pedidos = server.control().requests.load();
        // Raw: no per-post hooks; the stamp is written once for all rows.
        const auto antes = f->BeforePost;
        f->BeforePost = nullptr;
        const QString assina = GeraAssinatura(QString());
        f->Close();
        f->Params().ParamByName(QStringLiteral("FUNCODIGO")).SetValue(-1);
        f->Open();
        f->LogChanges = true;
        for (int i = 0; i < linhas; ++i) {
            f->Append();
            f->FieldByName(QStringLiteral("FUNCODIGO"))->SetAsInteger(-1);
            f->FieldByName(QStringLiteral("EMPCODIGO"))->SetAsInteger(1);
            f->FieldByName(QStringLiteral("NUCCODIGO"))->SetAsInteger(1);
            f->FieldByName(QStringLiteral("FUNNOME"))
                ->SetAsString(QStringLiteral("Funcionário %1 %2").arg(amostraB).arg(i));
            f->FieldByName(QStringLiteral("FUNCPF"))->SetAsString(cpf(amostraB, i));
            f->FieldByName(QStringLiteral("FUNNASCIMENTO"))
                ->SetAsDateTime(QDateTime(QDate(1982, 2, 1).addDays(i % 9000), QTime()));
            f->FieldByName(QStringLiteral("FUNSEXO"))->SetValue(i % 2 ? 1 : 2);
            f->FieldByName(QStringLiteral("FUNSTATUS"))->SetAsInteger(1);
            f->FieldByName(QStringLiteral("ESTCODIGO"))->SetAsInteger(1);
            f->FieldByName(QStringLiteral("FUNMATRICULA"))->SetAsString(QStringLiteral("B%1").arg(i));
            f->FieldByName(QStringLiteral("FUNDTINICIAL"))->SetAsDateTime(QDateTime(qv::sys::Clock::today(), QTime()));
            f->FieldByName(QStringLiteral("ASSINA"))->SetAsString(assina);
            f->Post();
            // In deltas of the import's bound, each emptied once applied, as the import sends them.
            if ((i + 1) % lote == 0 || i + 1 == linhas) {
                if (f->ApplyUpdates(0) > 0)
                    falhou = true;
                f->EmptyDataSet();
            }
        }
        f->BeforePost = antes;
        idasB += server.control().requests.load() - pedidos;
        ++amostraB;
    };
    const qvbench::Ratios r = qvbench::interleave(importa, delta, pairs);
    char rotulo[64];
    std::snprintf(rotulo, sizeof rotulo, "import %ld employees / raw deltas", linhas);
    qvbench::report(rotulo, r, 2.0, true, "s", 1.0);
    std::printf("per row: import %.3f ms, raw deltas %.3f ms%s\n", r.medianA * 1e3 / double(linhas),
        r.medianB * 1e3 / double(linhas), falhou ? "  (a sample failed)" : "");
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    std::printf("peak resident memory: %.0f MB\n", double(uso.ru_maxrss) / 1024.0);
    std::printf("round trips per row: import %.4f, raw deltas %.4f\n",
        double(idasA) / double(amostraA) / double(linhas), double(idasB) / double(amostraB - 50) / double(linhas));
    dmArqAdmCadEmpresa = nullptr;
    dmArqConsulta = nullptr;
    dmArqCadastroGeral = nullptr;
    DefineContextoAssinatura({});
    SetAcessoTelas({});
    return falhou ? 1 : 0;
}
