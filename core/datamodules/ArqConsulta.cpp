#include "core/datamodules/ArqConsulta.h"
#include "platform/sys/clock.h"

#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqMain.h"

#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/datas.h"
#include "core/util/texto.h"

#include <QCoreApplication>
#include <QSet>
#include <QStringList>

#include <cmath>

namespace nomesConsulta = catalogo::ArqConsulta;

using qv::data::TClientDataSet;
using qv::data::TDataSource;
using qv::data::TField;

TdmArqConsulta* dmArqConsulta = nullptr;
TdmArqPesquisa* dmArqPesquisa = nullptr;
std::function<bool(const QString&)> TdmArqConsulta::TelaExiste;

void TdmArqConsulta::EncadeiaTelaExiste(const QString& tela, std::function<bool()> existe)
{
    static QSet<QString> encadeadas;
    if (encadeadas.contains(tela))
        return;
    encadeadas.insert(tela);
    auto anterior = TelaExiste;
    TelaExiste = [tela, existe = std::move(existe), anterior = std::move(anterior)](const QString& t) {
        if (t == tela)
            return existe();
        return anterior ? anterior(t) : false;
    };
}
std::function<QPair<QDate, QDate>()> TdmArqConsulta::PeriodoControleFaturamento;

namespace {

double num(TClientDataSet* d, const char* campo)
{
    TField* f = d->FindField(QLatin1String(campo));
    return f ? f->AsFloat() : 0.0;
}

int inteiroConsulta(TClientDataSet* d, const char* campo)
{
    TField* f = d->FindField(QLatin1String(campo));
    return f ? f->AsInteger() : 0;
}

QString textoConsulta(TClientDataSet* d, const char* campo)
{
    TField* f = d->FindField(QLatin1String(campo));
    return f ? f->AsString() : QString();
}

void defineConsulta(TClientDataSet* d, const char* campo, const QVariant& v)
{
    if (TField* f = d->FindField(QLatin1String(campo)))
        f->SetValue(v);
}

bool existe(const char* tela)
{
    return TdmArqConsulta::TelaExiste && TdmArqConsulta::TelaExiste(QLatin1String(tela));
}

void reabreConsulta(TClientDataSet* ds, const QList<QPair<QString, QVariant>>& params)
{
    ds->Close();
    for (const auto& p : params)
        ds->Params().ParamByName(p.first).SetValue(p.second);
    ds->Open();
}

} // namespace

double TdmArqConsulta::ArredondaCentavos(double v)
{
    // nearbyint rounds an exact half to the even neighbour in the default mode.
    return std::nearbyint(v * 100.0) / 100.0;
}

QString TdmArqConsulta::DescricaoTipoExame(int codigo, int codigoToxicologico)
{
    switch (codigo) {
    case 1:
        return QStringLiteral("Admissional");
    case 2:
        return QStringLiteral("Periódico");
    case 3:
        return QStringLiteral("Demissional");
    case 4:
        return QStringLiteral("Mudança de Função");
    case 5:
        return QStringLiteral("Retorno ao Trabalho");
    default:
        return codigo == codigoToxicologico ? QStringLiteral("Toxicológico") : QString();
    }
}

QString TdmArqConsulta::ClassificacaoAudiometrica(const std::array<QVariant, 8>& limiares)
{
    static const char* const rotulos[8] = {"250Hz", "500Hz", "1 KHz", "2 KHz", "3 KHz", "4 KHz", "6 KHz", "8 KHz"};
    QString leve, moderado, severo, profundo;
    for (int i = 0; i < 8; ++i) {
        if (limiares[i].isNull())
            continue;
        const int v = limiares[i].toInt();
        const QString r = QLatin1String(rotulos[i]) + QStringLiteral(", ");
        if (v > 25 && v <= 40)
            leve += r;
        else if (v >= 45 && v <= 70)
            moderado += r;
        else if (v >= 75 && v <= 90)
            severo += r;
        else if (v >= 95)
            profundo += r;
    }
    QString s;
    if (!leve.isEmpty())
        s += QStringLiteral("Leve: ") + leve;
    if (!moderado.isEmpty())
        s += QStringLiteral("Moderado: ") + moderado;
    if (!severo.isEmpty())
        s += QStringLiteral("Severo: ") + severo;
    if (!profundo.isEmpty())
        s += QStringLiteral("Profundo: ") + profundo;
    if (s.isEmpty())
        return QStringLiteral("Normal");
    s.chop(2);
    return s;
}

QString TdmArqConsulta::EnderecoCompletoTerceiro(const EnderecoTerceiro& e)
{
    QStringList rua;
    for (const QString& parte : {e.tipo, e.endereco})
        if (!parte.trimmed().isEmpty())
            rua << parte.trimmed();
    QString s = rua.join(QLatin1Char(' '));
    if (!e.numero.trimmed().isEmpty())
        s += (s.isEmpty() ? QString() : QStringLiteral(", ")) + e.numero.trimmed();
    QStringList partes;
    if (!s.isEmpty())
        partes << s;
    const QString cep = e.cep.trimmed();
    for (const QString& parte : {e.complemento.trimmed(), e.bairro.trimmed(),
             cep.size() == 8 ? cep.left(5) + QLatin1Char('-') + cep.mid(5) : cep, e.cidade.trimmed()})
        if (!parte.isEmpty())
            partes << parte;
    return partes.join(QStringLiteral(" - "));
}

void TdmArqConsulta::liga(const QString& nome, const std::function<void(TClientDataSet*)>& calc)
{
    DataSet(nome)->OnCalcFields = calc;
}

int TdmArqConsulta::BuscaCodigoRisco(const QString& sRisco)
{
    const auto cdsRisco = nomesConsulta::cdsRisco::De(this);
    reabreConsulta(
        cdsRisco, {{QStringLiteral("CLICODIGO"), Sessao.CliCodigo}, {QStringLiteral("RISDESCRICAO"), sRisco}});
    if (cdsRisco->IsEmpty())
        return -1;
    cdsRisco->First();
    return cdsRisco.RISCODIGO()->AsInteger();
}

TdmArqConsulta::TdmArqConsulta(QObject* owner, const qv::catalog::Catalog* catalogo)
    : TModuloDados(QStringLiteral("TdmArqConsulta"), QStringLiteral("dmArqConsulta"), owner, catalogo)
{
    // The datasets read straight through the provider connection dscConsulta reach
    // the same server class as its broker, so they go through cbConsulta.
    Brokers = [](const QString& broker) -> qv::data::IAppServer* {
        if (!dmArqMain)
            return nullptr;
        return dmArqMain->Broker(broker == QLatin1String("dscConsulta") ? QStringLiteral("cbConsulta") : broker);
    };
    CriaDoCatalogo(GanchosModulo::Consulta());
    for (TClientDataSet* ds : DataSets())
        CriaDataSource(ds->objectName().mid(1), ds);
    CriaDataSource(QStringLiteral("dsRelAudioConduta"), DataSet(nomesConsulta::cdsHistoricoAudiometrico::Nome));

    DataSet(nomesConsulta::cdsCNAE::Nome)->ReadOnly = true;
    DataSet(nomesConsulta::cdsTipoTelefone::Nome)->ReadOnly = true;
    // Only the discounts.
    TClientDataSet* desc = DataSet(nomesConsulta::cdsEmpFatAdicionalDesc::Nome);
    desc->SetFilter(QStringLiteral("FATVALORTOTAL < 0"));
    desc->SetFiltered(true);

    // Dependent lists, while their screen exists.
    DataSet(nomesConsulta::cdsEmpresa::Nome)->AfterScroll = [this](TClientDataSet* d) {
        if (existe("TfrmPesquisaAnaliseRisco"))
            reabreConsulta(DataSet(nomesConsulta::cdsEmpAnaliseRisco::Nome),
                {{QStringLiteral("EMPCODIGO"), nomesConsulta::cdsEmpresa(d).EMPCODIGO()->Value()}});
    };
    DataSource(QStringLiteral("dsEmpresa"))->OnDataChange = [this](TDataSource*, TField*) {
        if (existe("TfrmEmpSetorPesquisa"))
            reabreConsulta(DataSet(nomesConsulta::cdsSetor::Nome),
                {{QStringLiteral("EMPCODIGO"), nomesConsulta::cdsEmpresa::De(this).EMPCODIGO()->Value()}});
    };
    DataSet(nomesConsulta::cdsRelEmpTerceiros::Nome)->AfterScroll = [this](TClientDataSet* d) {
        if (!existe("TfrmRelControleFaturamento"))
            return;
        const QPair<QDate, QDate> periodo
            = PeriodoControleFaturamento ? PeriodoControleFaturamento() : QPair<QDate, QDate>();
        reabreConsulta(DataSet(nomesConsulta::cdsRelAdicionalTerceiros::Nome),
            {{QStringLiteral("EMPCODIGO"), nomesConsulta::cdsRelEmpTerceiros(d).EMPCODIGO()->Value()},
                {QStringLiteral("DATAINICIAL"), periodo.first}, {QStringLiteral("DATAFINAL"), periodo.second}});
    };
    TClientDataSet* aprovacao = DataSet(nomesConsulta::cdsAtendimentoAprovacao::Nome);
    aprovacao->AfterScroll = [this](TClientDataSet* d) {
        if (d->ControlsDisabled())
            return;
        reabreConsulta(DataSet(nomesConsulta::cdsArqAtendimento::Nome),
            {{QStringLiteral("CLICODIGO"), Sessao.CliCodigo}, {QStringLiteral("NUCCODIGO"), Sessao.NucCodigo},
                {QStringLiteral("ARQCHAVE"), nomesConsulta::cdsAtendimentoAprovacao(d).ATECODIGO()->Value()},
                {QStringLiteral("ARQLOCALIZADOR"), nomesConsulta::cdsAtendimentoAprovacao(d).LOCALIZADOR()->Value()}});
    };
    aprovacao->AfterPost = [](TClientDataSet* d) { d->ApplyUpdates(0); };
    TClientDataSet* fila = DataSet(nomesConsulta::cdsTempFilaClinico::Nome);
    fila->BeforePost = [](TClientDataSet* d) {
        if (TField* f = d->FindField(QStringLiteral("ASSINA")))
            f->SetAsString(GeraAssinatura(f->AsString()));
    };
    fila->AfterPost = [](TClientDataSet* d) { d->ApplyUpdates(0); };
    DataSet(nomesConsulta::cdsAtendimentoExterno::Nome)->AfterInsert
        = [](TClientDataSet* d) { defineConsulta(d, "ATECODIGO", 0); };
    TClientDataSet* exaRealizado = DataSet(nomesConsulta::cdsRelExaRealizado::Nome);
    exaRealizado->AfterOpen = [](TClientDataSet*) { QCoreApplication::processEvents(); };
    exaRealizado->AfterRefresh = [](TClientDataSet*) { QCoreApplication::processEvents(); };
    DataSet(nomesConsulta::cdsPreviaFatAdm::Nome)->AfterScroll = [](TClientDataSet*) {};
    DataSet(nomesConsulta::cdsPreviaFatAvulso::Nome)->AfterScroll = [](TClientDataSet*) {};

    // Calculated fields.
    liga(QStringLiteral("cdsAtendimentoAprovacao"), [](TClientDataSet* d) {
        defineConsulta(d, "TIPOEXAMEDESC", DescricaoTipoExame(inteiroConsulta(d, "ATETIPOEXAME"), 9));
        defineConsulta(d, "DESC_STATUS", StatusAtendimento(inteiroConsulta(d, "ATESTATUS")));
    });
    liga(QStringLiteral("cdsRelPosAtendimento"), [](TClientDataSet* d) {
        defineConsulta(d, "ATESTATUSDESC", StatusAtendimento(inteiroConsulta(d, "ATESTATUS")));
    });
    liga(QStringLiteral("cdsEmpFatAdicionalPosto"),
        [](TClientDataSet* d) { defineConsulta(d, "FATOTTAL", num(d, "FATQUANTIDADE") * num(d, "FATVALOR")); });
    liga(QStringLiteral("cdsEmpFatAvulso"), [](TClientDataSet* d) {
        defineConsulta(d, "CalcExaValorCliente", ArredondaCentavos(num(d, "EXAVALORCLIENTE")));
    });
    for (const char* n : {"cdsEmpFatExame", "cdsEmpFatExameAvulso", "cdsEmpFatExamePosto"})
        liga(QLatin1String(n), [](TClientDataSet* d) {
            defineConsulta(d, "EXAVALORTOTAL", ArredondaCentavos(num(d, "EXAVALORCLIENTE")) * num(d, "FEAQUANTIDADE"));
        });
    liga(QStringLiteral("cdsEmpFatFixoAssessoria"), [](TClientDataSet* d) {
        if (inteiroConsulta(d, "FATTIPO") == 5) {
            const double excedente = std::max(0.0, num(d, "FATQUANTIDADE") - num(d, "FATQTDFUNCIONARIO"));
            defineConsulta(d, "FATVALOROTOTAL", num(d, "FATVALORADICIONAL") * excedente + num(d, "FATVALOR"));
        } else {
            defineConsulta(d, "FATVALOROTOTAL", num(d, "FATQUANTIDADE") * num(d, "FATVALOR"));
        }
    });
    liga(QStringLiteral("cdsPreviaFatAdmDet"), [](TClientDataSet* d) {
        if (inteiroConsulta(d, "FATTIPO") == 5)
            defineConsulta(d, "VALORTOTAL", num(d, "VALOR"));
        else
            defineConsulta(
                d, "VALORTOTAL", ArredondaCentavos(num(d, "VALOR")) * std::nearbyint(num(d, "FATQUANTIDADE")));
        defineConsulta(
            d, "CALC_AGRUPADOR", textoConsulta(d, "EMPCODIGO") + QLatin1Char('-') + textoConsulta(d, "FATTIPOSERVICO"));
    });
    liga(QStringLiteral("cdsPreviaFatAvulsoDet"), [](TClientDataSet* d) {
        defineConsulta(d, "VALORTOTAL", ArredondaCentavos(num(d, "VALOR")) * num(d, "FATQUANTIDADE"));
    });
    liga(QStringLiteral("cdsProfFaturamentoAdicional"),
        [](TClientDataSet* d) { defineConsulta(d, "FATVALORTOTAL", num(d, "FATQUANTIDADE") * num(d, "FATVALOR")); });
    liga(QStringLiteral("cdsPrestadorCliente"), [](TClientDataSet* d) {
        const double prestador = num(d, "TOTAL") * num(d, "EXAVALORPRESTADOR");
        const double cliente = num(d, "TOTAL") * num(d, "EXAVALORCLIENTE");
        defineConsulta(d, "TOTALPRESTADOR", prestador);
        defineConsulta(d, "TOTALCLIENTE", cliente);
        defineConsulta(d, "TOTALDIFERENCA", cliente - prestador);
    });
    liga(QStringLiteral("cdsRelAnual"), [](TClientDataSet* d) {
        const double alterado = num(d, "EXAMEALTERADO");
        const double realizado = num(d, "EXAMEREALIZADO");
        // With altered exams but none performed the percentage stays empty.
        if (alterado <= 0)
            defineConsulta(d, "PERCENTUAL", 0.0);
        else if (realizado != 0)
            defineConsulta(d, "PERCENTUAL", alterado * 100.0 / realizado);
    });
    liga(QStringLiteral("cdsRelExaPendente"), [](TClientDataSet* d) {
        const QString nome = textoConsulta(d, "EXANOMECOMERCIAL");
        const int adm = inteiroConsulta(d, "EXAPERADMISSIONAL");
        const bool marca = inteiroConsulta(d, "TPULTIMOEXAME") == 1 && adm > 0
            && adm != inteiroConsulta(d, "EXAPERIODICIDADEPADRAO");
        defineConsulta(d, "EXANOMECOMERCIALDESC", marca ? QStringLiteral("*") + nome : nome);
    });
    for (const char* n : {"cdsRelExaPendOrcamento", "cdsRelExaPendOrcPosto"})
        liga(QLatin1String(n), [](TClientDataSet* d) {
            defineConsulta(d, "EXAVALORTOTAL", num(d, "EXAQUANTIDADE") * num(d, "EXAVALORCLIENTE"));
        });
    liga(QStringLiteral("cdsHistoricoAudiometrico"), [](TClientDataSet* d) {
        auto ouvido = [d](const char* lado) {
            static const char* const freq[8] = {"250H", "500H", "1K", "2K", "3K", "4K", "6K", "8K"};
            std::array<QVariant, 8> v;
            for (int i = 0; i < 8; ++i) {
                TField* f = d->FindField(QStringLiteral("AUDVA%1%2").arg(QLatin1String(lado), QLatin1String(freq[i])));
                if (f && !f->IsNull())
                    v[i] = f->AsInteger();
            }
            return ClassificacaoAudiometrica(v);
        };
        defineConsulta(d, "CLASSIFICACAOOD", ouvido("OD"));
        defineConsulta(d, "CLASSIFICACAOOE", ouvido("OE"));
        TField* nasc = d->FindField(QStringLiteral("FUNNASCIMENTO"));
        const QString idade = nasc ? CalculaIdade(nasc->AsDateTime().date(), qv::sys::Clock::today()) : QString();
        bool ok = false;
        const int anos = idade.toInt(&ok);
        defineConsulta(d, "IDADE", ok ? QVariant(anos) : QVariant());
    });
    // Declared without a computation: the third party's address on one line, as the
    // núcleo's second address text (it has no state field and no phone in it).
    liga(QStringLiteral("cdsTerceiro"), [](TClientDataSet* d) {
        defineConsulta(d, "ENDERECOCOMPLETO",
            EnderecoCompletoTerceiro({textoConsulta(d, "TERTIPOENDERECO"), textoConsulta(d, "TERENDERECO"),
                textoConsulta(d, "TERENDERECONUM"), textoConsulta(d, "TERCOMPLEMENTO"), textoConsulta(d, "TERBAIRRO"),
                textoConsulta(d, "TERCEP"), textoConsulta(d, "TERCIDADE")}));
    });
    // Declared without a computation: the company's billing total (TOTAL, the sum
    // the server gives) as money, rounded to cents like the detail rows.
    liga(QStringLiteral("cdsPreviaFatAdm"),
        [](TClientDataSet* d) { defineConsulta(d, "VALORTOTAL", ArredondaCentavos(num(d, "TOTAL"))); });
    // Declared without a computation: each row is one employee's attendance, so it
    // counts one (summed by the reports).
    liga(QStringLiteral("cdsProfFaturamento"), [](TClientDataSet* d) { defineConsulta(d, "CONTAFUNCALC", 1); });
}

TdmArqPesquisa::TdmArqPesquisa(QObject* owner, const qv::catalog::Catalog* catalogo)
    : TModuloDados(QStringLiteral("TdmArqPesquisa"), QStringLiteral("dmArqPesquisa"), owner, catalogo)
{
    CriaDoCatalogo(GanchosModulo::Nenhum());
    cdsNucCertificado = DataSet(QStringLiteral("cdsNucCertificado"));
    dsNucCertificado = CriaDataSource(QStringLiteral("dsNucCertificado"), cdsNucCertificado);
}

void RegistraModulosCadastroConsulta()
{
    RegistraModuloDados(QStringLiteral("Criando Modulo de Cadastro"), QStringLiteral("TdmArqCadastroGeral"),
        QStringLiteral("dmArqCadastroGeral"), &dmArqCadastroGeral);
    RegistraModuloDados(QStringLiteral("Criando Modulo de Cadastro"), QStringLiteral("TdmArqPesquisa"),
        QStringLiteral("dmArqPesquisa"), &dmArqPesquisa);
    RegistraModuloDados(QStringLiteral("Criando Modulo de Consulta"), QStringLiteral("TdmArqConsulta"),
        QStringLiteral("dmArqConsulta"), &dmArqConsulta);
}

#include "moc_ArqConsulta.cpp"
