// The PPRA of a generated analysis (200 sectors, 1,000 GHE, 5,000 risks, 400
// sector photos): the risk module's report set opened from the stand-in server
// (in this process, over loopback HTTP), the shipped PPRA template prepared and
// exported as PDF/A, beside the same packet fetched as a raw libcurl POST and
// the same template exported from a local copy of the rows, in interleaved
// pairs in the same run (target: at most 1.3 times the baseline).
// QUILVANE_BENCH_PAIRS sets the number of pairs; --size=N the number of sectors.
#include "core/datamodules/ArqMain.h"
#include "pairs.h"
#include "platform/catalog/builtin.h"
#include "platform/data/dataset.h"
#include "platform/report/report.h"
#include "resources/imagens/imagens.h"
#include "resources/relatorios/relatorios.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "server/appserver/appserver.h"
#include "servidordemo.h"

#include <curl/curl.h>

#include <QApplication>
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <mutex>
#include <string>

namespace {

const char* kUser = "bench";
const char* kPassword = "bench-only";
constexpr int kAnalise = 900;

size_t guarda(char* data, size_t size, size_t n, void* out)
{
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

size_t cabecalho(char* data, size_t size, size_t n, void* out)
{
    std::string line(data, size * n);
    if (line.rfind("Pragma:", 0) == 0 || line.rfind("pragma:", 0) == 0) {
        auto p = line.find("dssession=");
        if (p != std::string::npos) {
            auto e = line.find_first_of(",\r\n", p);
            *static_cast<std::string*>(out) = line.substr(p + 10, e - p - 10);
        }
    }
    return size * n;
}

// One keep-alive libcurl connection logged in as the demo user.
struct Bruto {
    CURL* h = curl_easy_init();
    curl_slist* headers = nullptr;
    std::string base, sessao, corpo;

    explicit Bruto(int porta) : base("http://127.0.0.1:" + std::to_string(porta) + "/datasnap/rest/")
    {
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, guarda);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &corpo);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_PROXY, "");
        curl_easy_setopt(h, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(h, CURLOPT_USERNAME, kUser);
        curl_easy_setopt(h, CURLOPT_PASSWORD, kPassword);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, cabecalho);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &sessao);
        post(base + "DSAdmin/%22Connect%22", R"({"_parameters":[]})");
        headers = curl_slist_append(headers, "Content-Type: application/json; charset=utf-8");
        headers = curl_slist_append(headers, ("Pragma: dssession=" + sessao).c_str());
        headers = curl_slist_append(headers, "Expect:");
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
        post(base + "TsmPrincipal/%22AutenticaUsuario%22", R"({"_parameters":["demo","demo123",0,1,"",false,false]})");
    }
    ~Bruto()
    {
        curl_slist_free_all(headers);
        curl_easy_cleanup(h);
    }
    long post(const std::string& url, const std::string& body)
    {
        corpo.clear();
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.c_str());
        curl_easy_perform(h);
        long code = 0;
        curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &code);
        return code;
    }
};

// The analysis: `setores` sectors of 5 GHE each, 5 risks per GHE over the
// demo's risk kinds, 2 photos for each of the first 200 sectors.
void geraAnalise(qv::appserver::AppServer& server, int setores)
{
    std::lock_guard<std::recursive_mutex> trava(server.dbMutex());
    qv::appserver::Database& db = server.db();
    const QByteArray foto = qv::resources::anexoDemonstracao();
    db.exec(QStringLiteral("BEGIN"));
    db.exec(QStringLiteral("INSERT INTO ANALISERISCO (ANACODIGO, EMPCODIGO, NUCCODIGO, POSCODIGO, POSNOME, "
                           "POSENDERECO, ANARAZAOSOCIAL, ANADATAREALIZACAO, ANADATAVALIDADE, ANASTATUS, ANAATIVA, "
                           "ANAPPRA, ANATITULO, MODCODIGOPPRA) VALUES (?, 1, 1, 1, 'Matriz - Fábrica', 0, "
                           "'Metalúrgica Exemplo Ltda', '2026-03-10T00:00:00', '2027-03-10T00:00:00', 4, 0, 1, "
                           "'Análise gerada', 1)"),
        {kAnalise});
    int ghe = 100000, fotoCodigo = 100000;
    for (int s = 0; s < setores; ++s) {
        const int setor = 100000 + s;
        db.exec(QStringLiteral("INSERT INTO SETOR (SETCODIGO, ANACODIGO, EMPCODIGO, SETNOME, SETDESCRICAO, "
                               "SETDATALEVANTAMENTO) VALUES (?, ?, 1, ?, ?, '2026-03-10T00:00:00')"),
            {setor, kAnalise, QStringLiteral("Setor %1").arg(s + 1),
                QStringLiteral("Área de produção %1 com máquinas, bancadas e circulação de empilhadeiras.")
                    .arg(s + 1)});
        if (s < 200)
            for (int f = 0; f < 2; ++f)
                db.exec(QStringLiteral("INSERT INTO SETFOTO (FOTCODIGO, SETCODIGO, FOTCOMENTARIO, FOTO) VALUES (?, ?, "
                                       "?, ?)"),
                    {fotoCodigo++, setor, QStringLiteral("Vista %1").arg(f + 1), foto});
        for (int g = 0; g < 5; ++g, ++ghe) {
            db.exec(QStringLiteral("INSERT INTO GHE (GHECODIGO, SETCODIGO, GHENOME, GHEDESCRICAO, GHEINSALUBRIDADE, "
                                   "GHEPERICULOSIDADE) VALUES (?, ?, ?, ?, 0, 0)"),
                {ghe, setor, QStringLiteral("GHE %1.%2").arg(s + 1).arg(g + 1),
                    QStringLiteral("Operação das máquinas da linha %1.").arg(g + 1)});
            for (int r = 0; r < 5; ++r)
                db.exec(QStringLiteral("INSERT INTO GHERISCO (GHECODIGO, RISCODIGO, AGTCODIGO, RISFONTEGERADORA, "
                                       "RISTIPOAVALIACAO, RISTIPOEXPOSICAO) VALUES (?, ?, ?, ?, '1', '1')"),
                    {ghe, 1 + r, 1 + r, QStringLiteral("Fonte %1 da linha %2").arg(r + 1).arg(g + 1)});
        }
    }
    db.exec(QStringLiteral("COMMIT"));
}

// The PPRA template with the module's report set bound by its user names.
void vincula(qv::report::Report& rep, TdmArqAnaliseRisco& risco, qv::data::TClientDataSet& anexos)
{
    for (const auto& m : qv::resources::modelosRelatorio())
        if (m.nome == QLatin1String("PPRA.fr3"))
            rep.loadFromData(m.conteudo, m.nome);
    const std::pair<const char*, const char*> nomes[] = {{"dsEmpresa", "cdsEmpresa"}, {"dsSetor", "cdsPPRASetor"},
        {"dsGHE", "cdsPPRAGHE"}, {"dsGHERisFisico", "cdsPPRAGHERisFis"}, {"dsGHERisQuimico", "cdsPPRAGHERisQui"},
        {"dsGHERisBiologico", "cdsPPRAGHERisBio"}, {"dsGHERisErgonomico", "cdsPPRAGHERisErg"},
        {"dsGHERisAcidente", "cdsPPRAGHERisAci"}, {"dsAnaProfissional", "cdsAnaProfInf"}};
    for (const auto& [usuario, conjunto] : nomes)
        rep.registerDataSet(QLatin1String(usuario), risco.DataSet(QLatin1String(conjunto)));
    rep.registerDataSet(QStringLiteral("dsModeloAnexo"), &anexos);
    rep.setVariable(
        QStringLiteral("NomeLaudo"), qv::report::Report::quoted(QStringLiteral("Análise gerada - PPRA 2026 / 2027")));
    rep.setVariable(QStringLiteral("SIGLADOC"), qv::report::Report::quoted(QStringLiteral("PPRA")));
}

} // namespace

int main(int argc, char** argv)
{
    const long setores = qvbench::sizeArg(argc, argv, "QUILVANE_BENCH_SETORES", 200);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QTemporaryDir temp;
    qputenv("TEMP", temp.path().toLocal8Bit());
    qv::appserver::AppServer server(qvbench::configDemo(kUser, kPassword), qv::catalog::builtin());
    server.start();
    geraAnalise(server, int(setores));

    TdmArqMain main;
    qvbench::conectaDemo(main, server.httpPort(), kUser, kPassword);
    TdmArqAnaliseRisco risco;
    dmArqAnaliseRisco = &risco;
    // The company (its logo's field) and the professionals, as the print opens them.
    risco.cdsEmpresa->Params().ParamByName(QStringLiteral("TIPOPARAMETRO")).SetAsInteger(3);
    risco.cdsEmpresa->Params().ParamByName(QStringLiteral("EMPCODIGO")).SetAsInteger(1);
    risco.cdsEmpresa->Open();
    risco.cdsAnaProfInf->Params().ParamByName(QStringLiteral("ANACODIGO")).SetAsInteger(kAnalise);
    risco.cdsAnaProfInf->Open();
    qv::data::TClientDataSet anexos;
    anexos.FieldDefs().Add(qv::data::fieldDef(QStringLiteral("ANEDESCRICAO"), qv::data::FieldType::String, 255));
    anexos.FieldDefs().Add(qv::data::fieldDef(QStringLiteral("ARQUIVO"), qv::data::FieldType::Blob));
    anexos.CreateDataSet();
    qv::data::TClientDataSet* setor = risco.cdsPPRASetor;
    auto abreDoServidor = [&] {
        setor->Close();
        setor->Params().ParamByName(QStringLiteral("ANACODIGO")).SetAsInteger(kAnalise);
        setor->Open();
    };
    qv::report::PdfOptions pdfA;
    pdfA.pdfA = true;
    qv::report::Report nosso;
    vincula(nosso, risco, anexos);
    qsizetype bytesNosso = 0, bytesBase = 0;
    int paginasNosso = 0, paginasBase = 0;

    // The baseline: the same request as the dataset's, sent raw, and the rows
    // the first fetch gave kept as a local copy for its export.
    abreDoServidor();
    const QByteArray copia = setor->Data();
    int ghes = 0, riscos = 0;
    for (setor->First(); !setor->Eof(); setor->Next())
        for (risco.cdsPPRAGHE->First(); !risco.cdsPPRAGHE->Eof(); risco.cdsPPRAGHE->Next()) {
            ++ghes;
            for (const char* n :
                {"cdsPPRAGHERisFis", "cdsPPRAGHERisQui", "cdsPPRAGHERisBio", "cdsPPRAGHERisErg", "cdsPPRAGHERisAci"})
                riscos += risco.DataSet(QLatin1String(n))->RecordCount();
        }
    Bruto bruto(server.httpPort());
    const QJsonArray params{qvbench::parametro("ANACODIGO", "integer", kAnalise)};
    const std::string pedido
        = QJsonDocument(QJsonObject{{"_parameters", QJsonArray{QStringLiteral("dspPPRASetor"), params, -1}}})
              .toJson(QJsonDocument::Compact)
              .toStdString();
    const std::string url = bruto.base + "TsmAnaliseRisco/%22AS_GetRecords%22";
    qv::data::TClientDataSet local;
    local.SetData(copia);
    qv::report::Report base;
    vincula(base, risco, anexos);
    base.registerDataSet(QStringLiteral("dsSetor"), &local);
    // The details follow the local copy's nested fields.
    qv::data::TClientDataSet localGHE, localRis[5];
    localGHE.SetDataSetField(local.FieldByName(QStringLiteral("sdsPPRAGHE")));
    base.registerDataSet(QStringLiteral("dsGHE"), &localGHE);
    const char* campos[]
        = {"sdsPPRAGHERisFis", "sdsPPRAGHERisQui", "sdsPPRAGHERisBio", "sdsPPRAGHERisErg", "sdsPPRAGHERisAci"};
    const char* usuarios[]
        = {"dsGHERisFisico", "dsGHERisQuimico", "dsGHERisBiologico", "dsGHERisErgonomico", "dsGHERisAcidente"};
    for (int i = 0; i < 5; ++i) {
        localRis[i].SetDataSetField(localGHE.FieldByName(QLatin1String(campos[i])));
        base.registerDataSet(QLatin1String(usuarios[i]), &localRis[i]);
    }
    long falhas = 0;
    std::size_t bytesPacote = 0;
    auto nossoLado = [&] {
        abreDoServidor();
        nosso.prepare();
        paginasNosso = nosso.pageCount();
        bytesNosso = nosso.exportPdfData(pdfA).size();
    };
    auto baseLado = [&] {
        falhas += bruto.post(url, pedido) != 200;
        bytesPacote = bruto.corpo.size();
        local.SetData(copia);
        base.prepare();
        paginasBase = base.pageCount();
        bytesBase = base.exportPdfData(pdfA).size();
    };
    // Where the time goes: the fetch alone on each side.
    const qvbench::Ratios abre = qvbench::interleave(
        abreDoServidor,
        [&] {
            falhas += bruto.post(url, pedido) != 200;
            local.SetData(copia);
        },
        qvbench::pairCount(5));
    qvbench::note("open from the stand-in / raw fetch + local copy", abre);
    const qvbench::Ratios r = qvbench::interleave(nossoLado, baseLado, qvbench::pairCount(5));
    std::printf("sectors: %d, GHE: %d, risks: %d, photos: %d, packet: %.1f MiB (raw failures: %ld)\n",
        setor->RecordCount(), ghes, riscos, int(std::min<long>(setores, 200)) * 2, bytesPacote / 1048576.0, falhas);
    std::printf("pages: ours %d, baseline %d; PDF/A: ours %.1f KiB, baseline %.1f KiB\n", paginasNosso, paginasBase,
        bytesNosso / 1024.0, bytesBase / 1024.0);
    const bool ok = qvbench::report("PPRA from the stand-in / raw libcurl fetch + local export", r, 1.3);
    curl_global_cleanup();
    return ok ? 0 : 1;
}
