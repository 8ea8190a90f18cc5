/*
 * Sets up the data sets of pre-clients, quotes and quote lines, with their defaults and calculated
 * fields, prepares their queries and adds up the quote's money. The constructor fills the member
 * pointers that the other methods work through. A MontaSQL method only closes its set and fills
 * the parameters; the caller opens it afterwards, as CalcularValorRestanteServicos does. A quote
 * revision is known by number, two-digit year, revision and núcleo, and the year goes through
 * AnoOrcamento before it is stored or compared. The sums read the Total that the line sets
 * calculate.
 */
#include "finance/datamodules/ArqComercial.h"

#include "core/datamodules/ArqMain.h"
#include "core/session/sessao.h"
#include "finance/catalog/ArqComercial.h"
#include "platform/data/applyguard.h"
#include "platform/sys/clock.h"
#include "registry/catalog/ArqAdmCadEmpresa.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"
#include "registry/nucleo/nucleo.h"

#include <QScopeGuard>

#include <exception>

TdmArqComercial* dmArqComercial = nullptr;

namespace ncm = catalogo::ArqComercial;
namespace ncadEmp = catalogo::ArqAdmCadEmpresa;
using qv::data::Decimal;
using qv::data::RoundingMode;
using qv::data::TClientDataSet;
using qv::data::TDataSource;
using qv::data::TParam;

namespace {

// A date counts as set when it is above the zero date (30/12/1899).
bool DataDefinida(const QDateTime& d)
{
    // Only the date part is compared: 30/12/1899 08:00 still counts as not set, 31/12/1899 00:00
    // as set. An invalid date is refused first.
    return d.isValid() && d.date() > QDate(1899, 12, 30);
}

// A code parameter: the code when above 0, otherwise no value (the
// condition that names it does not apply).
void Codigo(TParam& p, int codigo)
{
    if (codigo > 0)
        p.SetAsInteger(codigo);
    else
        p.Clear();
}

// A typed text: kept as typed when not blank (the server only compares it),
// otherwise no value.
void Texto(TParam& p, const QString& texto)
{
    // The trim serves the test alone: "  " clears the parameter, while " Sol" is sent with its
    // leading space.
    if (texto.trimmed().isEmpty())
        p.Clear();
    else
        p.SetAsString(texto);
}

// A date parameter, with no value when DataDefinida refuses the date, so that a zero date is not
// sent as if it were a real limit.
void Data(TParam& p, const QDateTime& d)
{
    if (DataDefinida(d))
        p.SetAsDateTime(d);
    else
        p.Clear();
}

// Whether at least one text is not blank. It uses the same trim test as Texto, so a query turned
// into a filter by a text also has that text in its parameter. The list holds pointers, so the
// texts are not copied.
bool AlgumTexto(std::initializer_list<const QString*> textos)
{
    for (const QString* t : textos)
        if (!t->trimmed().isEmpty())
            return true;
    return false;
}

// A null field counts as zero, so a line without a price can still be multiplied and summed.
Decimal Valor(const qv::data::TField* f)
{
    return f->IsNull() ? Decimal() : f->AsDecimal();
}

} // namespace

// The order matters here: the member pointers are filled from the table first, because the
// handlers set after it are assigned through those pointers.
TdmArqComercial::TdmArqComercial(QObject* owner, const qv::catalog::Catalog* catalogo)
    : TModuloDados(QStringLiteral("TdmArqComercial"), QStringLiteral("dmArqComercial"), owner, catalogo)
{
    // The provider connection dscComercial reaches the same server class as the
    // broker cbComercial.
    Brokers = [](const QString& broker) -> qv::data::IAppServer* {
        // Without the main module there is no connection to ask, so the caller gets no server.
        if (!dmArqMain)
            return nullptr;
        if (broker == QLatin1String("dscComercial"))
            return dmArqMain->Broker(QStringLiteral("cbComercial"));
        // Other names are passed on unchanged.
        return dmArqMain->Broker(broker);
    };
    CriaDoCatalogo(GanchosModulo::Empresa());
    struct Par {
        TClientDataSet** cds;
        TDataSource** ds; // null: no data source
        const char* nome;
    };
    // Each entry holds the addresses of the members to fill and the name they share without its
    // prefix: "CadCliente" stands for cdsCadCliente and dsCadCliente. A set added to the class
    // needs its entry here, or its pointer is not filled by the loop below.
    const Par pares[] = {{&cdsCadCliente, &dsCadCliente, "CadCliente"},
        {&cdsCadClienteRel, &dsCadClienteRel, "CadClienteRel"},
        {&cdsCadClienteContato, &dsCadClienteContato, "CadClienteContato"},
        {&cdsComboContato, &dsComboContato, "ComboContato"}, {&cdsCadAcoes, &dsCadAcoes, "CadAcoes"},
        {&cdsOrcamento, &dsOrcamento, "Orcamento"}, {&cdsVendOrcamento, &dsVendOrcamento, "VendOrcamento"},
        {&cdsAcoesOrcamento, &dsAcoesOrcamento, "AcoesOrcamento"},
        {&cdsOrcamentoServico, &dsOrcamentoServico, "OrcamentoServico"},
        {&cdsOrcamentoExame, &dsOrcamentoExame, "OrcamentoExame"},
        {&cdsParcelaOrcamentoServico, &dsParcelaOrcamentoServico, "ParcelaOrcamentoServico"},
        {&cdsDescricaoParcelaOrcamento, &dsDescricaoParcelaOrcamento, "DescricaoParcelaOrcamento"},
        {&cdsMontaGridDescricaoParcela, &dsMontaGridDescricaoParcela, "MontaGridDescricaoParcela"},
        {&cdsArquivoRevisao, &dsArquivoRevisao, "ArquivoRevisao"},
        {&cdsAcoesAgendadas, &dsAcoesAgendadas, "AcoesAgendadas"}, {&cdsPesqVendedor, &dsPesqVendedor, "PesqVendedor"},
        {&cdsConsultaUsuario, &dsConsultaUsuario, "ConsultaUsuario"}, {&cdsExames, &dsExames, "Exames"},
        {&cdsGrupoServico, &dsGrupoServico, "GrupoServico"}, {&cdsServico, &dsServico, "Servico"},
        {&cdsServicosOrcamentoRelatorio, nullptr, "ServicosOrcamentoRelatorio"},
        {&cdsExamesOrcamentoRelatorio, nullptr, "ExamesOrcamentoRelatorio"},
        {&cdsParcelaOrcamentoRelatorio, nullptr, "ParcelaOrcamentoRelatorio"},
        {&cdsRelatorioAcoes, &dsRelatorioAcoes, "RelatorioAcoes"},
        {&cdsTotaisOrcamento, &dsTotaisOrcamento, "TotaisOrcamento"}, {&cdsPesqPreCliente, nullptr, "PesqPreCliente"},
        {&cdsPesqEmpresa, nullptr, "PesqEmpresa"}, {&cdsClone, nullptr, "Clone"},
        {&cdsCloneContato, nullptr, "CloneContato"}, {&cdsCloneParcelaServico, nullptr, "CloneParcelaServico"}};
    for (const Par& p : pares) {
        const QString nome = QLatin1String(p.nome);
        *p.cds = DataSet(QStringLiteral("cds") + nome);
        // Sets with a null ds are used without a data source, and no ds member is touched for
        // them.
        if (p.ds)
            *p.ds = CriaDataSource(QStringLiteral("ds") + nome, *p.cds);
    }

    // After-insert defaults: a code of 0 is one the server assigns.
    cdsCadCliente->AfterInsert = [](TClientDataSet* d) {
        const ncm::cdsCadCliente c(d);
        c.CEPCODIGO()->SetAsInteger(0);
        c.CEPATIVA()->SetAsInteger(1);
    };
    // A contact belongs to the pre-client whose contacts are listed.
    cdsCadClienteContato->AfterInsert = [](TClientDataSet* d) {
        const ncm::cdsCadClienteContato c(d);
        c.CECCODIGO()->SetAsInteger(0);
        // The code comes from the parameter that MontaSQLCadClienteContato filled. While that
        // parameter has no value the field is left alone, instead of tying the contact to a code
        // nobody chose.
        if (!c.Params().CEPCODIGO().IsNull())
            c.CEPCODIGO()->SetAsInteger(c.Params().CEPCODIGO().AsInteger());
    };
    // A new action starts as active and not finalizing, so the calculated fields show "Sim" for
    // Status and "Não" for Finalizadora.
    cdsCadAcoes->AfterInsert = [](TClientDataSet* d) {
        const ncm::cdsCadAcoes a(d);
        a.CEACODIGO()->SetAsInteger(0);
        a.CEAFINALIZA()->SetAsInteger(0);
        a.CEAATIVO()->SetAsInteger(1);
    };
    // A new quote: its number comes from the server (per núcleo and year) once
    // applied; revision 0 until a revision is made of it.
    cdsOrcamento->AfterInsert = [](TClientDataSet* d) {
        const ncm::cdsOrcamento o(d);
        // Stored as two digits, the same form the queries send: a quote made in 2024 gets "24".
        o.CDOANO()->SetAsString(AnoOrcamento(qv::sys::Clock::today().year()));
        o.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
        // Midnight of today: the inclusion date carries no time of day.
        o.CDODATAINCLUSAO()->SetAsDateTime(QDateTime(qv::sys::Clock::today(), QTime(0, 0)));
        o.USUCODIGO()->SetAsInteger(Sessao.UsuCodigo);
        // A revision number already in the new row is kept; only an empty one becomes 0.
        if (o.CDOREVISAO()->IsNull())
            o.CDOREVISAO()->SetAsInteger(0);
    };
    // Each edit of a quote stamps the update date, again at midnight. An insert does not pass
    // through here and sets the inclusion date instead.
    cdsOrcamento->AfterEdit = [](TClientDataSet* d) {
        ncm::cdsOrcamento(d).CDODATAATUALIZACAO()->SetAsDateTime(QDateTime(qv::sys::Clock::today(), QTime(0, 0)));
    };
    cdsVendOrcamento->AfterInsert = [](TClientDataSet* d) {
        const ncm::cdsVendOrcamento v(d);
        v.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
        v.CVODTINCLUSAO()->SetAsDateTime(QDateTime(qv::sys::Clock::today(), QTime(0, 0)));
        v.CVOATIVO()->SetAsInteger(1);
    };
    // The history row records who added it and when; the user and the núcleo come from the
    // session, not from the quote shown.
    cdsAcoesOrcamento->AfterInsert = [](TClientDataSet* d) {
        const ncm::cdsAcoesOrcamento a(d);
        a.COHUSUARIOINCLUSAO()->SetAsInteger(Sessao.UsuCodigo);
        a.COHDTINCLUSAO()->SetAsDateTime(QDateTime(qv::sys::Clock::today(), QTime(0, 0)));
        a.NUCCODIGO()->SetAsInteger(Sessao.NucCodigo);
    };
    // Unlike the inclusion date, the change stamp keeps the time of day.
    cdsAcoesOrcamento->AfterEdit
        = [](TClientDataSet* d) { ncm::cdsAcoesOrcamento(d).COHDTALTERACAO()->SetAsDateTime(qv::sys::Clock::now()); };
    // Type 0 is none of the billing types: TipoFaturamento gives it no text and the sums below
    // leave the line out until a type from 1 to 3 is chosen.
    cdsOrcamentoServico->AfterInsert
        = [](TClientDataSet* d) { ncm::cdsOrcamentoServico(d).COSFATTIPO()->SetAsInteger(0); };
    // Set at each opening, so the sellers are those of the session's núcleo whatever the parameter
    // held before.
    cdsPesqVendedor->BeforeOpen
        = [](TClientDataSet* d) { ncm::cdsPesqVendedor(d).Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo); };

    // Calculated fields.
    cdsCadAcoes->OnCalcFields = [](TClientDataSet* d) {
        const ncm::cdsCadAcoes a(d);
        // 1 gives "Sim", 0 gives "Não" and other values an empty text. The callers below test for
        // null first, because a null flag must show nothing rather than be read as a number.
        auto simNao = [](int v) { return v == 1 ? QStringLiteral("Sim") : v == 0 ? QStringLiteral("Não") : QString(); };
        a.Finalizadora()->SetAsString(a.CEAFINALIZA()->IsNull() ? QString() : simNao(a.CEAFINALIZA()->AsInteger()));
        a.Status()->SetAsString(a.CEAATIVO()->IsNull() ? QString() : simNao(a.CEAATIVO()->AsInteger()));
    };
    // The status is not stored: it is worked out from the closing date and the closing percentage,
    // so it follows a change in either.
    cdsOrcamento->OnCalcFields = [](TClientDataSet* d) {
        const ncm::cdsOrcamento o(d);
        o.Status()->SetAsString(
            StatusOrcamento(o.CDODATAFINALIZACAO()->AsDateTime(), o.CDOPCFECHAMENTO()->AsInteger()));
    };
    cdsOrcamentoServico->OnCalcFields = [](TClientDataSet* d) {
        const ncm::cdsOrcamentoServico s(d);
        // The total of a service line goes through TotalLinha, with an empty price as zero.
        // CalcularTotalMensais and CalcularValorRestanteServicos add up this field, so a change in
        // the formula changes their results too.
        s.Total()->SetAsDecimal(
            TotalLinha(s.COSQUANTIDADE()->AsInteger(), Valor(s.COSVALOR()), s.COSDESCONTO()->AsFloat()));
        s.tipoFaturamento()->SetAsString(TipoFaturamento(s.COSFATTIPO()->AsInteger()));
    };
    cdsOrcamentoExame->OnCalcFields = [](TClientDataSet* d) {
        const ncm::cdsOrcamentoExame e(d);
        // The same formula as for the services, so that exam and service lines round alike.
        e.Total()->SetAsDecimal(
            TotalLinha(e.COEQUANTIDADE()->AsInteger(), Valor(e.COEVALOR()), e.COEDESCONTO()->AsFloat()));
    };
}

TdmArqComercial::~TdmArqComercial() = default;

// The year as a quote keeps it: the last two digits, padded with a zero. 2024 gives "24", 2005
// gives "05", and 24 gives "24" again, so a year already shortened can be passed. Adding 100
// before the second remainder keeps a negative year within 00 to 99: -1 gives "99".
QString TdmArqComercial::AnoOrcamento(int ano)
{
    return QStringLiteral("%1").arg(((ano % 100) + 100) % 100, 2, 10, QLatin1Char('0'));
}

// Quantity times price, less a discount given in percent, at two places. The product with (100 -
// discount) is taken before the division by 100, so the cents are rounded in that last step: 3 x
// 10.55 = 31.65, times 90 for a 10% discount = 2848.50, divided by 100 = 28.485, which becomes
// 28.49.
Decimal TdmArqComercial::TotalLinha(int quantidade, const Decimal& valor, double desconto)
{
    Decimal percentual;
    // A discount that cannot be turned into a decimal counts as no discount, so the line keeps its
    // gross value.
    if (!Decimal::tryFromDouble(desconto, percentual))
        percentual = Decimal();
    const Decimal bruto = valor * quantidade;
    const Decimal fator = Decimal::fromInt(100) - percentual;
    return bruto.multiply(fator, 8, RoundingMode::HalfAwayFromZero).divide(100, 2, RoundingMode::HalfAwayFromZero);
}

// The text of a billing type. The same numbers pick the sums in CalcularTotalMensais, so a new
// type has to be added in both places.
QString TdmArqComercial::TipoFaturamento(int tipo)
{
    switch (tipo) {
    case 1:
        return QStringLiteral("Mensal per Capta");
    case 2:
        return QStringLiteral("Mensal");
    case 3:
        return QStringLiteral("Única");
    default:
        return QString();
    }
}

QString TdmArqComercial::StatusOrcamento(const QDateTime& finalizacao, int pcFechamento)
{
    // The date decides first: while it is not set the quote is open, even if the percentage is
    // already 100.
    if (!DataDefinida(finalizacao))
        return QStringLiteral("Em Aberto");
    // Only exactly 100 is a success; 99 or 0 with a closing date is a quote closed without one.
    return pcFechamento == 100 ? QStringLiteral("Finalizado com Sucesso") : QStringLiteral("Finalizado sem Sucesso");
}

// --- the queries ------------------------------------------------------------------

void TdmArqComercial::MontaSQLCadCliente(int pCodigo, int pNucCodigo, const QString& pRazaoSocial,
    const QString& pFantasia, const QString& pCNPJ, TClientDataSet* destino)
{
    // cdsCadClienteRel is built over the same provider: the same parameters.
    const ncm::cdsCadCliente c(destino ? destino : cdsCadCliente);
    // The set is closed before its parameters change and stays closed: the rows are read when the
    // caller opens it.
    c->Close();
    // A code above 0 or one text that is not blank makes this a filtered search. With code 0 and
    // three blank texts TP is 0 and the four conditions have no value.
    const bool filtra = pCodigo > 0 || AlgumTexto({&pRazaoSocial, &pFantasia, &pCNPJ});
    c.Params().NUCCODIGO().SetAsInteger(pNucCodigo);
    c.Params().TP().SetAsInteger(filtra ? ncm::dspCadCliente::TP::FILTRO : 0);
    Codigo(c.Params().CEPCODIGO(), filtra ? pCodigo : 0);
    Texto(c.Params().CEPRAZAOSOCIAL(), pRazaoSocial);
    Texto(c.Params().CEPFANTASIA(), pFantasia);
    Texto(c.Params().CEPCNPJ(), pCNPJ);
}

// Besides choosing the contacts to list, this parameter is the source of the pre-client code that
// a newly inserted contact receives.
void TdmArqComercial::MontaSQLCadClienteContato(int pCodigoCliente)
{
    const ncm::cdsCadClienteContato c(cdsCadClienteContato);
    c->Close();
    c.Params().CEPCODIGO().SetAsInteger(pCodigoCliente);
}

void TdmArqComercial::MontaSQLCadAcoes(int pCodigo, const QString& pDescricao)
{
    const ncm::cdsCadAcoes a(cdsCadAcoes);
    a->Close();
    // The description is trimmed before it is sent, unlike the texts of the other searches: "
    // visita " is searched as "visita".
    const QString descricao = pDescricao.trimmed();
    const bool filtra = pCodigo > 0 || !descricao.isEmpty();
    // The actions are kept per client of the session, not per núcleo as the quotes are.
    a.Params().CLICODIGO().SetAsInteger(Sessao.CliCodigo);
    a.Params().TP().SetAsInteger(filtra ? ncm::dspCadAcoes::TP::FILTRO : 0);
    Codigo(a.Params().CEACODIGO(), pCodigo);
    Texto(a.Params().CEADESCRICAO(), descricao);
}

void TdmArqComercial::MontaSQLOrcamento(int pNumero, int pNucCodigo, int pAno, int pRevisao,
    const QString& pRazaoSocial, const QString& pFantasia, const QString& pCNPJ)
{
    const ncm::cdsOrcamento o(cdsOrcamento);
    o->Close();
    // Only the number and the three texts decide on FILTRO. The year and the revision are sent as
    // parameters too, but do not turn the filter on by themselves.
    const bool filtra = pNumero > 0 || AlgumTexto({&pRazaoSocial, &pFantasia, &pCNPJ});
    o.Params().NUCCODIGO().SetAsInteger(pNucCodigo);
    o.Params().TP().SetAsInteger(filtra ? ncm::dspOrcamento::TP::FILTRO : 0);
    Codigo(o.Params().CDONUMERO(), pNumero);
    Texto(o.Params().CEPRAZAOSOCIAL(), pRazaoSocial);
    Texto(o.Params().CEPFANTASIA(), pFantasia);
    Texto(o.Params().CEPCNPJ(), pCNPJ);
    // A year of 0 must not reach AnoOrcamento, which would make it "00", a year like others; it
    // leaves the parameter without a value.
    if (pAno > 0)
        o.Params().CDOANO().SetAsString(AnoOrcamento(pAno));
    else
        o.Params().CDOANO().Clear();
    Codigo(o.Params().CDOREVISAO(), pRevisao);
}

// The sellers of a quote are looked up by number, núcleo and year, with no revision. The keys are
// sent as they come, so the caller must know all three.
void TdmArqComercial::MontaSQLVendOrcamento(int pNumero, int pNucCodigo, int pAno)
{
    const ncm::cdsVendOrcamento v(cdsVendOrcamento);
    v->Close();
    v.Params().CDONUMERO().SetAsInteger(pNumero);
    v.Params().NUCCODIGO().SetAsInteger(pNucCodigo);
    v.Params().CDOANO().SetAsString(AnoOrcamento(pAno));
}

// The actions recorded for a quote, by number, núcleo and year; as there is no revision among the
// keys, the history is not narrowed to one.
void TdmArqComercial::MontaSQLOrcamentoHistorico(int pCodigoOrcamento, int pNucCodigo, int pAno)
{
    const ncm::cdsAcoesOrcamento h(cdsAcoesOrcamento);
    h->Close();
    h.Params().CDONUMERO().SetAsInteger(pCodigoOrcamento);
    h.Params().NUCCODIGO().SetAsInteger(pNucCodigo);
    h.Params().CDOANO().SetAsString(AnoOrcamento(pAno));
}

namespace {

// The four keys of a quote revision, in the order its line providers declare them.
template <typename Conjunto> void Revisao(const Conjunto& c, int numero, int ano, int revisao, int nucleo)
{
    // The keys are written directly and not through Codigo: revision 0 is the first state of a
    // quote and must be sent as a value. The template serves the line sets whose parameters carry
    // these four names.
    c->Close();
    c.Params().CDONUMERO().SetAsInteger(numero);
    c.Params().CDOANO().SetAsString(TdmArqComercial::AnoOrcamento(ano));
    c.Params().CDOREVISAO().SetAsInteger(revisao);
    c.Params().NUCCODIGO().SetAsInteger(nucleo);
}

} // namespace

void TdmArqComercial::MontaSQLOrcamentoServico(int pCodigoOrcamento, int pAno, int pRevisao, int pNucCodigo)
{
    Revisao(ncm::cdsOrcamentoServico(cdsOrcamentoServico), pCodigoOrcamento, pAno, pRevisao, pNucCodigo);
}

void TdmArqComercial::MontaSQLOrcamentoExame(int pCodigoOrcamento, int pAno, int pRevisao, int pNucCodigo)
{
    Revisao(ncm::cdsOrcamentoExame(cdsOrcamentoExame), pCodigoOrcamento, pAno, pRevisao, pNucCodigo);
}

void TdmArqComercial::MontaSQLParcelaOrcamentoServico(int pCodigoOrcamento, int pAno, int pRevisao, int pNucCodigo)
{
    Revisao(ncm::cdsParcelaOrcamentoServico(cdsParcelaOrcamentoServico), pCodigoOrcamento, pAno, pRevisao, pNucCodigo);
}

// Takes the code of one instalment, not the keys of the quote, so the instalment has to be known
// before its descriptions can be read.
void TdmArqComercial::MontaSQLDescricaoParcela(int pCodigoParcela)
{
    const ncm::cdsDescricaoParcelaOrcamento d(cdsDescricaoParcelaOrcamento);
    d->Close();
    d.Params().OCPCODIGO().SetAsInteger(pCodigoParcela);
}

void TdmArqComercial::MontaSQLAcoesAgendadas(const QDateTime& pDataMaxima, int pUsuCodigo, int pNucCodigo)
{
    const ncm::cdsAcoesAgendadas a(cdsAcoesAgendadas);
    a->Close();
    a.Params().NUCCODIGO().SetAsInteger(pNucCodigo);
    // Both the latest date and the seller are optional: an unset date or a code of 0 leaves its
    // parameter without a value. The núcleo is sent as given.
    Data(a.Params().DATAMAXIMA(), pDataMaxima);
    Codigo(a.Params().USUVENDCODIGO(), pUsuCodigo);
}

// The two dates are sent without the DataDefinida test, so the caller must supply a real period;
// only the seller may be left out with 0.
void TdmArqComercial::MontaSQLRelatorioAcoes(const QDateTime& pDataIncial, const QDateTime& pDataFinal, int pVendedor)
{
    const ncm::cdsRelatorioAcoes r(cdsRelatorioAcoes);
    r->Close();
    r.Params().DATAINICIAL().SetAsDateTime(pDataIncial);
    r.Params().DATAFINAL().SetAsDateTime(pDataFinal);
    Codigo(r.Params().USUCODIGO(), pVendedor);
}

// --- the line arithmetic ----------------------------------------------------------

bool TdmArqComercial::CalcularTotalMensais(int pNumeroOrcamento, int pAno, int pRevisao, int pNucCodigo,
    Decimal& pValorPerCapta, Decimal& pValorMensal, Decimal& pValorUnica, QString& pRetorno)
{
    // The lines already loaded are summed as they stand (the screen calls this
    // between edits); the quote's keys are not needed.
    Q_UNUSED(pNumeroOrcamento);
    Q_UNUSED(pAno);
    Q_UNUSED(pRevisao);
    Q_UNUSED(pNucCodigo);
    try {
        const ncm::cdsOrcamentoServico s(cdsOrcamentoServico);
        Decimal perCapta, mensal, unica;
        // The row the user is on is remembered, since the walk below moves the cursor of the same
        // set the screen shows. A closed set has no row to mark and gets an empty bookmark.
        const qv::data::TBookmark marca = s->Active() ? s->GetBookmark() : qv::data::TBookmark();
        s->DisableControls();
        // Runs on the normal way out and on an exception. The row is restored before the controls
        // are enabled again, so the screen does not show the walk; a bookmark no longer valid is
        // skipped.
        const auto reabilita = qScopeGuard([&] {
            if (!marca.isEmpty() && s->BookmarkValid(marca))
                s->GotoBookmark(marca);
            s->EnableControls();
        });
        for (s->First(); !s->Eof(); s->Next()) {
            const Decimal total = Valor(s.Total());
            // Each line falls in one sum at most: lines of 100.00 of type 1, 50.00 of type 2 and
            // 30.00 of type 0 give 100.00, 50.00 and 0, the last line being left out.
            switch (s.COSFATTIPO()->AsInteger()) {
            case 1:
                perCapta += total;
                break;
            case 2:
                mensal += total;
                break;
            case 3:
                unica += total;
                break;
            default:
                break;
            }
        }
        // The results are handed over only after the whole walk, so a failure midway leaves the
        // caller's three values as they were.
        pValorPerCapta = perCapta;
        pValorMensal = mensal;
        pValorUnica = unica;
        return true;
    } catch (const std::exception& e) {
        pRetorno = QStringLiteral("Houve um erro para calcular o valor dos serviços: ") + QString::fromUtf8(e.what());
        return false;
    }
}

bool TdmArqComercial::CalcularValorRestanteServicos(
    int pNumeroOrcamento, int pAno, int pRevisao, int pNucCodigo, Decimal& pValorRestante, QString& pRetorno)
{
    try {
        // Unlike CalcularTotalMensais, this closes and reads both sets again for the given keys,
        // and they stay open afterwards.
        MontaSQLOrcamentoServico(pNumeroOrcamento, pAno, pRevisao, pNucCodigo);
        cdsOrcamentoServico->Open();
        MontaSQLParcelaOrcamentoServico(pNumeroOrcamento, pAno, pRevisao, pNucCodigo);
        cdsParcelaOrcamentoServico->Open();
        const ncm::cdsOrcamentoServico s(cdsOrcamentoServico);
        const ncm::cdsParcelaOrcamentoServico p(cdsParcelaOrcamentoServico);
        Decimal restante;
        s->DisableControls();
        p->DisableControls();
        // Both sets end on their first row, not on the row they had before, and their controls are
        // enabled again even if a walk fails.
        const auto reabilita = qScopeGuard([&] {
            s->First();
            p->First();
            s->EnableControls();
            p->EnableControls();
        });
        for (s->First(); !s->Eof(); s->Next())
            if (s.COSFATTIPO()->AsInteger() == 3)
                restante += Valor(s.Total());
        for (p->First(); !p->Eof(); p->Next())
            restante -= Valor(p.OCPVALOR());
        pValorRestante = restante;
        return true;
    } catch (const std::exception& e) {
        pRetorno = QStringLiteral("Houve um erro para calcular o valor restante: ") + QString::fromUtf8(e.what());
        return false;
    }
}

// --- the seller of a quote closed with success --------------------------------------

bool TdmArqComercial::IncluiVendedorCliente(int pNumeroOrcamento, int pNucCodigo, int pRevisao, int pAno, int pVendedor,
    const QString& pNucleos, QString& pRetorno)
{
    // Links the seller to the companies generated from the quote's pre-client, in the steps quote,
    // seller, companies, links. A step that fails returns false with its reason in pRetorno, and
    // an exception ends the same way.
    try {
        const ncm::cdsOrcamento o(cdsOrcamento);
        // The quote already open is used when its four keys match, which spares a new query and
        // keeps the open set as it is. The tests for open and not empty come first because the
        // fields are read after them.
        const bool noOrcamento = o->Active() && !o->IsEmpty() && o.CDONUMERO()->AsInteger() == pNumeroOrcamento
            && o.NUCCODIGO()->AsInteger() == pNucCodigo && o.CDOREVISAO()->AsInteger() == pRevisao
            && o.CDOANO()->AsString() == AnoOrcamento(pAno);
        if (!noOrcamento) {
            MontaSQLOrcamento(pNumeroOrcamento, pNucCodigo, pAno, pRevisao, QString(), QString(), QString());
            o->Open();
        }
        if (o->IsEmpty()) {
            pRetorno = QStringLiteral("Orçamento %1/%2 não encontrado.").arg(pNumeroOrcamento).arg(AnoOrcamento(pAno));
            return false;
        }
        int vendedor = pVendedor;
        // A seller given by the caller wins; otherwise the one recorded for the quote is read. If
        // the code is still not above 0, nothing is linked.
        if (vendedor <= 0) {
            MontaSQLVendOrcamento(pNumeroOrcamento, pNucCodigo, pAno);
            cdsVendOrcamento->Open();
            vendedor = ncm::cdsVendOrcamento(cdsVendOrcamento).USUVENDCODIGO()->AsInteger();
        }
        if (vendedor <= 0) {
            pRetorno = QStringLiteral("O orçamento não tem vendedor.");
            return false;
        }
        TListaNucleo empresas;
        QString falha;
        // The pre-client's code leads to the companies, within the núcleos of pNucleos. An empty
        // list is no error: the loop does not run and the result is true.
        if (!RetornaEmpresasPorNucleo(o.CEPCODIGO()->AsInteger(), pNucleos, empresas, falha)) {
            pRetorno = QStringLiteral("Erro ao pesquisar as empresas geradas: ") + falha;
            return false;
        }
        // The module dmArqAdmCadEmpresa must have been created before this point, as its set is
        // used directly.
        const ncadEmp::cdsVendedorCliente v(dmArqAdmCadEmpresa->cdsVendedorCliente);
        for (int i = 0; i < empresas.Count(); ++i) {
            const TNucleo* e = empresas.Nucleos(i);
            // The set is read again for each pair of company and núcleo, so Locate looks only
            // among the sellers of that pair.
            v->Close();
            v.Params().EMPCODIGO().SetAsString(QString::number(e->CliCodigo()));
            v.Params().NUCCODIGO().SetAsString(QString::number(e->NucCodigo()));
            v->Open();
            // A seller already linked is skipped, so calling this twice for the same quote adds no
            // second link.
            if (v->Locate(ncadEmp::cdsVendedorCliente::Campo::USUVENDCODIGO, vendedor))
                continue;
            qv::data::ApplyGuard gravacao(v.get());
            v->Append();
            v.EMPCODIGO()->SetAsInteger(e->CliCodigo());
            v.USUVENDCODIGO()->SetAsInteger(vendedor);
            v.AEVCOMISSAO()->SetAsFloat(0);
            v.NUCCODIGO()->SetAsInteger(e->NucCodigo());
            // Each link is applied before the next company is read. A failed one stops the loop,
            // and the links applied before it are found by Locate on a later call.
            if (!gravacao.apply(v.get())) {
                pRetorno = QStringLiteral("Não foi possível vincular o vendedor à empresa %1.").arg(e->CliCodigo());
                return false;
            }
        }
        return true;
    } catch (const std::exception& e) {
        pRetorno = QString::fromUtf8(e.what());
        return false;
    }
}

// Replaces the contents of copia with the data of origem. They must be two different sets, because
// copia is closed before the data of origem is read.
void TdmArqComercial::CopiaDados(TClientDataSet* origem, TClientDataSet* copia)
{
    copia->Close();
    copia->SetData(origem->Data());
}
