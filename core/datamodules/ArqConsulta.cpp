/*
 * Builds the query module from the catalog and attaches its reloads and calculated fields. Several
 * detail lists reload just while a given screen exists, which the module learns through callbacks,
 * so it needs no dependency on the screens themselves. Calculated fields go through small
 * templates that hand each handler the typed view of its row, and the rounding, exam type,
 * audiometric and address rules are static functions they call. A small search module is built
 * here too, and one function registers it together with the registry and query modules.
 */
#include "core/datamodules/ArqConsulta.h"
#include "platform/sys/clock.h"

#include "core/catalog/ArqConsulta.h"
#include "core/catalog/ArqPesquisa.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqMain.h"

#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/datas.h"
#include "core/util/texto.h"
#include "platform/data/datasethelpers.h"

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

// Each call wraps the previous TelaExiste in a new function that answers for one screen and passes
// other names on. A lookup therefore runs from the latest registration back to the first, ending
// in whatever function was there before, or in false.
void TdmArqConsulta::EncadeiaTelaExiste(const QString& tela, std::function<bool()> existe)
{
    // The set lives as long as the process, so the first registration of a screen wins and
    // repeated calls do not lengthen the chain.
    static QSet<QString> encadeadas;
    if (encadeadas.contains(tela))
        return;
    encadeadas.insert(tela);
    // The old function is copied before the assignment and owned by the new one. Calling
    // TelaExiste from inside the lambda instead would call the lambda itself without end.
    auto anterior = TelaExiste;
    TelaExiste = [tela, existe = std::move(existe), anterior = std::move(anterior)](const QString& t) {
        if (t == tela)
            return existe();
        return anterior ? anterior(t) : false;
    };
}
// Supplies the start and end dates for the third-party billing reload. It may stay empty, in which
// case null dates are sent.
std::function<QPair<QDate, QDate>()> TdmArqConsulta::PeriodoControleFaturamento;

namespace {

// Calling an empty std::function throws, so the first test makes a screen count as absent while no
// callback is installed.
bool existe(const char* tela)
{
    return TdmArqConsulta::TelaExiste && TdmArqConsulta::TelaExiste(QLatin1String(tela));
}

// The calculated fields of the dataset D of the module, computed over its typed
// names.
template <class D, class F> void calcula(const TdmArqConsulta* modulo, F passo)
{
    // The assignment replaces any earlier OnCalcFields of the dataset, so all calculated fields of
    // one dataset must be set in a single call.
    modulo->DataSet(D::Nome)->OnCalcFields = [passo](TClientDataSet* d) { passo(D(d)); };
}

// An exam's total: the client's value in cents times the quantity.
template <class D> void totalExame(const TdmArqConsulta* modulo)
{
    calcula<D>(modulo, [](const D& e) {
        // The unit value is rounded before multiplying, so the total matches the printed price:
        // 2.344 becomes 2.34, and three of them give 7.02 rather than 7.03.
        e.EXAVALORTOTAL()->SetValue(
            TdmArqConsulta::ArredondaCentavos(e.EXAVALORCLIENTE()->AsFloat()) * e.FEAQUANTIDADE()->AsFloat());
    });
}

// A pending exam's total in a quote: the quantity times the client's value.
template <class D> void totalPendente(const TdmArqConsulta* modulo)
{
    // No rounding here, unlike totalExame: three at 2.344 give 7.032.
    calcula<D>(modulo,
        [](const D& e) { e.EXAVALORTOTAL()->SetValue(e.EXAQUANTIDADE()->AsFloat() * e.EXAVALORCLIENTE()->AsFloat()); });
}

} // namespace

// Examples: 0.125 gives 12.5, rounded to 12, so 0.12; 0.375 gives 37.5, rounded to 38, so 0.38. A
// value such as 1.005 has no exact binary form and its product falls just below 100.5, giving
// 1.00.
double TdmArqConsulta::ArredondaCentavos(double v)
{
    // nearbyint rounds an exact half to the even neighbour in the default mode.
    return std::nearbyint(v * 100.0) / 100.0;
}

// The toxicological code is a parameter because it is not fixed here; the caller supplies its own.
// Codes 1 to 5 are tested first, so they keep their meaning whatever is passed, and an unknown
// code gives a null string.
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

// Groups the frequencies by degree of loss. With 30 at 250 Hz, 50 at 1 kHz and 35 at 2 kHz the
// result is "Leve: 250Hz, 2 KHz, Moderado: 1 KHz". The bands take in each multiple of 5 above 25;
// a value lying between two bands, such as 42, is listed in none.
QString TdmArqConsulta::ClassificacaoAudiometrica(const std::array<QVariant, 8>& limiares)
{
    static const char* const rotulos[8] = {"250Hz", "500Hz", "1 KHz", "2 KHz", "3 KHz", "4 KHz", "6 KHz", "8 KHz"};
    QString leve, moderado, severo, profundo;
    for (int i = 0; i < 8; ++i) {
        // A threshold that was not measured is left out instead of counting as 0. If no frequency
        // falls in a band, including when all are null, the result is "Normal".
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
    // Each label ends in a comma and a space, so the last pair is cut off. This must come after
    // the empty test, since it assumes that at least one label was written.
    s.chop(2);
    return s;
}

// Separators appear just between parts that have text, so missing data leaves no stray dashes.
// "Rua", "Flores", "10", no complement, "Centro", "01310100" and "Santos" give "Rua Flores, 10 -
// Centro - 01310-100 - Santos".
QString TdmArqConsulta::EnderecoCompletoTerceiro(const EnderecoTerceiro& e)
{
    QStringList rua;
    for (const QString& parte : {e.tipo, e.endereco})
        if (!parte.trimmed().isEmpty())
            rua << parte.trimmed();
    QString s = rua.join(QLatin1Char(' '));
    // The comma is written only after a street, so a number on its own does not start with one.
    if (!e.numero.trimmed().isEmpty())
        s += (s.isEmpty() ? QString() : QStringLiteral(", ")) + e.numero.trimmed();
    QStringList partes;
    if (!s.isEmpty())
        partes << s;
    // The dash is inserted only when the trimmed CEP has exactly eight characters; any other
    // length, such as one already holding its dash, is kept as typed.
    const QString cep = e.cep.trimmed();
    for (const QString& parte : {e.complemento.trimmed(), e.bairro.trimmed(),
             cep.size() == 8 ? cep.left(5) + QLatin1Char('-') + cep.mid(5) : cep, e.cidade.trimmed()})
        if (!parte.isEmpty())
            partes << parte;
    return partes.join(QStringLiteral(" - "));
}

// Looks the risk up by reopening cdsRisco for the session's client and this description, then
// returns the first row's code, or -1 when there is none. The shared dataset stays on this search
// afterwards, so whoever was using it loses the previous rows.
int TdmArqConsulta::BuscaCodigoRisco(const QString& sRisco)
{
    using P = nomesConsulta::cdsRisco::Param;
    const auto cdsRisco = nomesConsulta::cdsRisco::De(this);
    qv::data::Reabre(cdsRisco, {{P::CLICODIGO, Sessao.CliCodigo}, {P::RISDESCRICAO, sRisco}});
    if (cdsRisco->IsEmpty())
        return -1;
    cdsRisco->First();
    return cdsRisco.RISCODIGO()->AsInteger();
}

TdmArqConsulta::TdmArqConsulta(QObject* owner, const qv::catalog::Catalog* catalogo)
    : TModuloDados(QStringLiteral("TdmArqConsulta"), QStringLiteral("dmArqConsulta"), owner, catalogo)
{
    namespace nc = nomesConsulta;
    // The datasets read straight through the provider connection dscConsulta reach
    // the same server class as its broker, so they go through cbConsulta.
    Brokers = [](const QString& broker) -> qv::data::IAppServer* {
        // The main module is looked up at each request instead of being captured, so this module
        // can be constructed before it; until then the answer is null.
        if (!dmArqMain)
            return nullptr;
        return dmArqMain->Broker(broker == QLatin1String("dscConsulta") ? QStringLiteral("cbConsulta") : broker);
    };
    CriaDoCatalogo(GanchosModulo::Consulta());
    for (TClientDataSet* ds : DataSets())
        CriaDataSource(ds->objectName().mid(1), ds);
    // A second source over cdsHistoricoAudiometrico, which already received
    // dsHistoricoAudiometrico in the loop above.
    CriaDataSource(QStringLiteral("dsRelAudioConduta"), DataSet(nc::cdsHistoricoAudiometrico::Nome));

    DataSet(nc::cdsCNAE::Nome)->ReadOnly = true;
    DataSet(nc::cdsTipoTelefone::Nome)->ReadOnly = true;
    // Only the discounts.
    TClientDataSet* desc = DataSet(nc::cdsEmpFatAdicionalDesc::Nome);
    // Rows with a total of zero are hidden as well as the positive ones. The filter text has no
    // effect until SetFiltered turns it on.
    desc->SetFilter(QString(nc::cdsEmpFatAdicionalDesc::Campo::FATVALORTOTAL) + QStringLiteral(" < 0"));
    desc->SetFiltered(true);

    // Dependent lists, while their screen exists.
    DataSet(nc::cdsEmpresa::Nome)->AfterScroll = [this](TClientDataSet* d) {
        if (existe("TfrmPesquisaAnaliseRisco"))
            qv::data::Reabre(nc::cdsEmpAnaliseRisco::De(this),
                {{nc::cdsEmpAnaliseRisco::Param::EMPCODIGO, nc::cdsEmpresa(d).EMPCODIGO()->Value()}});
    };
    DataSource(QStringLiteral("dsEmpresa"))->OnDataChange = [this](TDataSource*, TField*) {
        // The sectors hang on the data source and not on AfterScroll, which the risk analyses
        // already use. The field argument is ignored, so a change to one field reloads them too.
        if (existe("TfrmEmpSetorPesquisa"))
            qv::data::Reabre(nc::cdsSetor::De(this),
                {{nc::cdsSetor::Param::EMPCODIGO, nc::cdsEmpresa::De(this).EMPCODIGO()->Value()}});
    };
    DataSet(nc::cdsRelEmpTerceiros::Nome)->AfterScroll = [this](TClientDataSet* d) {
        if (!existe("TfrmRelControleFaturamento"))
            return;
        using P = nc::cdsRelAdicionalTerceiros::Param;
        // The period is asked for at each scroll, so changed dates take effect on the next company
        // reached, without reopening the company list.
        const QPair<QDate, QDate> periodo
            = PeriodoControleFaturamento ? PeriodoControleFaturamento() : QPair<QDate, QDate>();
        qv::data::Reabre(nc::cdsRelAdicionalTerceiros::De(this),
            {{P::EMPCODIGO, nc::cdsRelEmpTerceiros(d).EMPCODIGO()->Value()}, {P::DATAINICIAL, periodo.first},
                {P::DATAFINAL, periodo.second}});
    };
    TClientDataSet* aprovacao = DataSet(nc::cdsAtendimentoAprovacao::Nome);
    aprovacao->AfterScroll = [this](TClientDataSet* d) {
        // Code that walks the rows with controls disabled would otherwise run one query per row.
        // The file list then stays on the row it was last loaded for until a scroll with controls
        // enabled.
        if (d->ControlsDisabled())
            return;
        using P = nc::cdsArqAtendimento::Param;
        const nc::cdsAtendimentoAprovacao a(d);
        qv::data::Reabre(nc::cdsArqAtendimento::De(this),
            {{P::CLICODIGO, Sessao.CliCodigo}, {P::NUCCODIGO, Sessao.NucCodigo}, {P::ARQCHAVE, a.ATECODIGO()->Value()},
                {P::ARQLOCALIZADOR, a.LOCALIZADOR()->Value()}});
    };
    // Each posted row is sent to the server at once instead of waiting in the change log for a
    // later save.
    aprovacao->AfterPost = [](TClientDataSet* d) { d->ApplyUpdates(0); };
    TClientDataSet* fila = DataSet(nc::cdsTempFilaClinico::Nome);
    fila->BeforePost = [](TClientDataSet* d) {
        TField* assina = nc::cdsTempFilaClinico(d).ASSINA();
        // The signature is generated from the text the field holds and written back before the
        // post, so the AfterPost below already sends the generated value.
        assina->SetAsString(GeraAssinatura(assina->AsString()));
    };
    fila->AfterPost = [](TClientDataSet* d) { d->ApplyUpdates(0); };
    DataSet(nc::cdsAtendimentoExterno::Nome)->AfterInsert
        = [](TClientDataSet* d) { nc::cdsAtendimentoExterno(d).ATECODIGO()->SetValue(0); };
    TClientDataSet* exaRealizado = DataSet(nc::cdsRelExaRealizado::Nome);
    // Lets the interface handle waiting events once the rows arrive. Other handlers may therefore
    // run before the call that opened the dataset returns.
    exaRealizado->AfterOpen = [](TClientDataSet*) { QCoreApplication::processEvents(); };
    exaRealizado->AfterRefresh = [](TClientDataSet*) { QCoreApplication::processEvents(); };
    DataSet(nc::cdsPreviaFatAdm::Nome)->AfterScroll = [](TClientDataSet*) {};
    DataSet(nc::cdsPreviaFatAvulso::Nome)->AfterScroll = [](TClientDataSet*) {};

    // Calculated fields.
    calcula<nc::cdsAtendimentoAprovacao>(this, [](const nc::cdsAtendimentoAprovacao& a) {
        a.TIPOEXAMEDESC()->SetValue(DescricaoTipoExame(a.ATETIPOEXAME()->AsInteger(), 9));
        a.DESC_STATUS()->SetValue(StatusAtendimento(a.ATESTATUS()->AsInteger()));
    });
    calcula<nc::cdsRelPosAtendimento>(this, [](const nc::cdsRelPosAtendimento& a) {
        a.ATESTATUSDESC()->SetValue(StatusAtendimento(a.ATESTATUS()->AsInteger()));
    });
    calcula<nc::cdsEmpFatAdicionalPosto>(this, [](const nc::cdsEmpFatAdicionalPosto& f) {
        f.FATOTTAL()->SetValue(f.FATQUANTIDADE()->AsFloat() * f.FATVALOR()->AsFloat());
    });
    calcula<nc::cdsEmpFatAvulso>(this, [](const nc::cdsEmpFatAvulso& f) {
        f.CalcExaValorCliente()->SetValue(ArredondaCentavos(f.EXAVALORCLIENTE()->AsFloat()));
    });
    totalExame<nc::cdsEmpFatExame>(this);
    totalExame<nc::cdsEmpFatExameAvulso>(this);
    totalExame<nc::cdsEmpFatExamePosto>(this);
    calcula<nc::cdsEmpFatFixoAssessoria>(this, [](const nc::cdsEmpFatFixoAssessoria& f) {
        const double quantidade = f.FATQUANTIDADE()->AsFloat();
        const double valor = f.FATVALOR()->AsFloat();
        // For type 5 the base value covers FATQTDFUNCIONARIO employees and just the excess is
        // charged extra: with 10 covered, a base of 100 and 5 per additional one, 12 employees
        // cost 110 and 8 still cost 100. Other types charge quantity times value.
        if (f.FATTIPO()->AsInteger() == 5) {
            const double excedente = std::max(0.0, quantidade - f.FATQTDFUNCIONARIO()->AsFloat());
            f.FATVALOROTOTAL()->SetValue(f.FATVALORADICIONAL()->AsFloat() * excedente + valor);
        } else {
            f.FATVALOROTOTAL()->SetValue(quantidade * valor);
        }
    });
    calcula<nc::cdsPreviaFatAdmDet>(this, [](const nc::cdsPreviaFatAdmDet& f) {
        const double valor = f.VALOR()->AsFloat();
        // Type 5 rows take the value as it is, without multiplying or rounding. For the others the
        // quantity is rounded to a whole number, an exact half to the even one: 10.00 with
        // quantity 2.5 counts as 2 and gives 20.00.
        if (f.FATTIPO()->AsInteger() == 5)
            f.VALORTOTAL()->SetValue(valor);
        else
            f.VALORTOTAL()->SetValue(ArredondaCentavos(valor) * std::nearbyint(f.FATQUANTIDADE()->AsFloat()));
        // The dash keeps the grouping keys distinct: company 1 with service 23 gives "1-23",
        // company 12 with service 3 gives "12-3".
        f.CALC_AGRUPADOR()->SetValue(f.EMPCODIGO()->AsString() + QLatin1Char('-') + f.FATTIPOSERVICO()->AsString());
    });
    calcula<nc::cdsPreviaFatAvulsoDet>(this, [](const nc::cdsPreviaFatAvulsoDet& f) {
        // The quantity keeps its fraction here, unlike in cdsPreviaFatAdmDet: 2.5 at 10.00 gives
        // 25.00.
        f.VALORTOTAL()->SetValue(ArredondaCentavos(f.VALOR()->AsFloat()) * f.FATQUANTIDADE()->AsFloat());
    });
    calcula<nc::cdsProfFaturamentoAdicional>(this, [](const nc::cdsProfFaturamentoAdicional& f) {
        f.FATVALORTOTAL()->SetValue(f.FATQUANTIDADE()->AsFloat() * f.FATVALOR()->AsFloat());
    });
    calcula<nc::cdsPrestadorCliente>(this, [](const nc::cdsPrestadorCliente& p) {
        // TOTAL is the multiplier for both prices. With 4 exams at 15 for the provider and 20 for
        // the client, the totals are 60 and 80 and the difference 20; it turns negative when the
        // provider costs more than the client pays.
        const double total = p.TOTAL()->AsFloat();
        const double prestador = total * p.EXAVALORPRESTADOR()->AsFloat();
        const double cliente = total * p.EXAVALORCLIENTE()->AsFloat();
        p.TOTALPRESTADOR()->SetValue(prestador);
        p.TOTALCLIENTE()->SetValue(cliente);
        p.TOTALDIFERENCA()->SetValue(cliente - prestador);
    });
    calcula<nc::cdsRelAnual>(this, [](const nc::cdsRelAnual& r) {
        const double alterado = r.EXAMEALTERADO()->AsFloat();
        const double realizado = r.EXAMEREALIZADO()->AsFloat();
        // With altered exams but none performed the percentage stays empty.
        if (alterado <= 0)
            r.PERCENTUAL()->SetValue(0.0);
        else if (realizado != 0)
            r.PERCENTUAL()->SetValue(alterado * 100.0 / realizado);
    });
    calcula<nc::cdsRelExaPendente>(this, [](const nc::cdsRelExaPendente& e) {
        const QString nome = e.EXANOMECOMERCIAL()->AsString();
        // The asterisk needs TPULTIMOEXAME equal to 1 and a positive value that differs from the
        // standard: 6 against 12 is marked, while 12 against 12, or 0, is not.
        const int adm = e.EXAPERADMISSIONAL()->AsInteger();
        const bool marca
            = e.TPULTIMOEXAME()->AsInteger() == 1 && adm > 0 && adm != e.EXAPERIODICIDADEPADRAO()->AsInteger();
        e.EXANOMECOMERCIALDESC()->SetValue(marca ? QStringLiteral("*") + nome : nome);
    });
    totalPendente<nc::cdsRelExaPendOrcamento>(this);
    totalPendente<nc::cdsRelExaPendOrcPosto>(this);
    calcula<nc::cdsHistoricoAudiometrico>(this, [](const nc::cdsHistoricoAudiometrico& h) {
        // The thresholds of 250 Hz .. 8 kHz of one ear.
        auto ouvido = [](std::initializer_list<TField*> campos) {
            // The slots start as null, and a null field leaves its slot that way, so the
            // classification skips it instead of reading 0.
            std::array<QVariant, 8> v;
            int i = 0;
            for (TField* f : campos) {
                if (!f->IsNull())
                    v[i] = f->AsInteger();
                // Advances for null fields too; otherwise the later thresholds would move to the
                // wrong frequency label.
                ++i;
            }
            return ClassificacaoAudiometrica(v);
        };
        // The fields must be listed in the order of the labels in ClassificacaoAudiometrica, from
        // 250 Hz to 8 kHz, and no more than eight, the size of the array.
        h.CLASSIFICACAOOD()->SetValue(ouvido({h.AUDVAOD250H(), h.AUDVAOD500H(), h.AUDVAOD1K(), h.AUDVAOD2K(),
            h.AUDVAOD3K(), h.AUDVAOD4K(), h.AUDVAOD6K(), h.AUDVAOD8K()}));
        h.CLASSIFICACAOOE()->SetValue(ouvido({h.AUDVAOE250H(), h.AUDVAOE500H(), h.AUDVAOE1K(), h.AUDVAOE2K(),
            h.AUDVAOE3K(), h.AUDVAOE4K(), h.AUDVAOE6K(), h.AUDVAOE8K()}));
        const QString idade = CalculaIdade(h.FUNNASCIMENTO()->AsDateTime().date(), qv::sys::Clock::today());
        // The age arrives as text; when it is not a plain whole number the field is set to null
        // instead of 0.
        bool ok = false;
        const int anos = idade.toInt(&ok);
        h.IDADE()->SetValue(ok ? QVariant(anos) : QVariant());
    });
    // Declared without a computation: the third party's address on one line, as the
    // núcleo's second address text (it has no state field and no phone in it).
    calcula<nc::cdsTerceiro>(this, [](const nc::cdsTerceiro& t) {
        t.ENDERECOCOMPLETO()->SetValue(EnderecoCompletoTerceiro({t.TERTIPOENDERECO()->AsString(),
            t.TERENDERECO()->AsString(), t.TERENDERECONUM()->AsString(), t.TERCOMPLEMENTO()->AsString(),
            t.TERBAIRRO()->AsString(), t.TERCEP()->AsString(), t.TERCIDADE()->AsString()}));
    });
    // Declared without a computation: the company's billing total (TOTAL, the sum
    // the server gives) as money, rounded to cents like the detail rows.
    calcula<nc::cdsPreviaFatAdm>(
        this, [](const nc::cdsPreviaFatAdm& f) { f.VALORTOTAL()->SetValue(ArredondaCentavos(f.TOTAL()->AsFloat())); });
    // Declared without a computation: each row is one employee's attendance, so it
    // counts one (summed by the reports).
    calcula<nc::cdsProfFaturamento>(this, [](const nc::cdsProfFaturamento& f) { f.CONTAFUNCALC()->SetValue(1); });
}

// Takes no catalog hooks and creates a single data source by hand, where the other two modules
// loop over their datasets.
TdmArqPesquisa::TdmArqPesquisa(QObject* owner, const qv::catalog::Catalog* catalogo)
    : TModuloDados(QStringLiteral("TdmArqPesquisa"), QStringLiteral("dmArqPesquisa"), owner, catalogo)
{
    CriaDoCatalogo(GanchosModulo::Nenhum());
    cdsNucCertificado = DataSet(catalogo::ArqPesquisa::cdsNucCertificado::Nome);
    dsNucCertificado = CriaDataSource(QStringLiteral("dsNucCertificado"), cdsNucCertificado);
}

// The class and object names must match those each constructor passes to TModuloDados. The address
// of each global pointer is handed over, not its current value.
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
