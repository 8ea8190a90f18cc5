/*
 * Builds a data module whose datasets come from the catalog and wires their behaviour in the
 * constructor. Creation order matters: datasets, then data sources named after them, then cached
 * pointers, then the handlers that use them. The handlers fill defaults on insert, reload
 * dependent datasets when a parent row changes, and compute display texts and totals. Reloads form
 * chains, such as risk to agents to units to a unit's exams, each keyed by the row above. The
 * address and weekday texts are static functions of plain values, so they need no module instance.
 */
#include "core/datamodules/ArqCadastroGeral.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/datasethelpers.h"

namespace nomesCadastroGeral = catalogo::ArqCadastroGeral;

using qv::data::TClientDataSet;
using qv::data::TDataSource;
using qv::data::TField;

TdmArqCadastroGeral* dmArqCadastroGeral = nullptr;
bool TdmArqCadastroGeral::TelaNivelAcessoAberta = false;

namespace {

// The defaults of a new document model (PPRA, LTCAT): every absent risk kind
// printed, the professional's signature not.
template <class D> void padroesModelo(TClientDataSet* d)
{
    // D is the catalog's typed view of the dataset, so a model type lacking one of these six
    // fields fails to compile instead of failing at run time.
    const D m(d);
    for (TField* f : {m.MODGERARRISFISICOAUSENTE(), m.MODGERARRISQUIMICOAUSENTE(), m.MODGERARRISBIOLOGICOAUSENTE(),
             m.MODGERARRISERGONOMICOAUSENTE(), m.MODGERARRISACIDENTEAUSENTE()})
        f->SetValue(1);
    m.MODEXIBEASSINATURAPROFISSIONAL()->SetValue(0);
}

// The phone as an integer formatted "0000-0000" (0 when it is not a number): a
// nine-digit number shows five digits before the dash.
QString telefone(const QString& t)
{
    bool ok = false;
    const qlonglong n = t.trimmed().toLongLong(&ok);
    // Padding to eight digits guarantees four before the dash: "1234567" gives "0123-4567". Text
    // that already holds punctuation, such as "3333-4444", fails the conversion and prints
    // "0000-0000".
    QString d = QString::number(ok && n >= 0 ? n : 0).rightJustified(8, QLatin1Char('0'));
    return d.left(d.size() - 4) + QLatin1Char('-') + d.right(4);
}

// The part both address texts share. With separaComplemento a complement is set off by " - ";
// without it the complement follows the number directly, so any spacing must come from the data.
QString base(const TdmArqCadastroGeral::Endereco& e, bool separaComplemento)
{
    QString s = e.tipo + QLatin1Char(' ') + e.endereco + QStringLiteral(", ") + e.numero;
    if (!e.complemento.trimmed().isEmpty())
        s += (separaComplemento ? QStringLiteral(" - ") : QString()) + e.complemento;
    // The CEP is expected as eight digits without a dash: "01310100" becomes "01310-100". These
    // separators are written even when a part is empty, unlike the one for the complement.
    s += QStringLiteral(" - ") + e.bairro + QStringLiteral(" - ") + e.cep.left(5) + QLatin1Char('-') + e.cep.mid(5, 3)
        + QStringLiteral(" - ") + e.cidade + QStringLiteral(" - ") + e.estado;
    return s;
}

} // namespace

QString TdmArqCadastroGeral::EnderecoCompleto(const Endereco& e)
{
    return base(e, false) + QStringLiteral(" Tel: (") + e.ddd + QStringLiteral(") ") + telefone(e.telefone);
}

QString TdmArqCadastroGeral::EnderecoCompleto2(const Endereco& e)
{
    return base(e, true);
}

// Days count from Sunday as 1, so 2 to 6 map to indexes 0 to 4: 2 gives "Segunda", 6 gives
// "Sexta". Any other number, weekends included, gives a null string, which the range test keeps
// from reading outside the table.
QString TdmArqCadastroGeral::DescDiaSemana(int dia)
{
    static const char* const nomes[] = {"Segunda", "Terça", "Quarta", "Quinta", "Sexta"};
    return dia >= 2 && dia <= 6 ? QString::fromUtf8(nomes[dia - 2]) : QString();
}

TdmArqCadastroGeral::TdmArqCadastroGeral(QObject* owner, const qv::catalog::Catalog* catalogo)
    : TModuloDados(QStringLiteral("TdmArqCadastroGeral"), QStringLiteral("dmArqCadastroGeral"), owner, catalogo)
{
    CriaDoCatalogo(GanchosModulo::Cadastro());
    // Every dataset but cdsEmpArquivo has a data source named like it ("ds" for "cds");
    // cdsConsEmpCipa's is dsEmpCipa.
    for (TClientDataSet* ds : DataSets()) {
        const QString n = ds->objectName();
        if (n == QLatin1String("cdsEmpArquivo"))
            continue;
        // Dropping the first letter turns "cdsRisco" into "dsRisco". The lookups by literal name
        // further down depend on this rule.
        CriaDataSource(n == QLatin1String("cdsConsEmpCipa") ? QStringLiteral("dsEmpCipa") : n.mid(1), ds);
    }
    namespace ng = nomesCadastroGeral;
    cdsUsuario = DataSet(ng::cdsUsuario::Nome);
    cdsExame = DataSet(ng::cdsExame::Nome);
    cdsPAtendimento = DataSet(ng::cdsPAtendimento::Nome);
    cdsProDisponibilidade = DataSet(ng::cdsProDisponibilidade::Nome);
    cdsModeloPPRA = DataSet(ng::cdsModeloPPRA::Nome);
    cdsModeloLaudo = DataSet(ng::cdsModeloLaudo::Nome);
    cdsEmpCerFuncionario = DataSet(ng::cdsEmpCerFuncionario::Nome);
    cdsEmpCertificado = DataSet(ng::cdsEmpCertificado::Nome);
    cdsEmpresa = DataSet(ng::cdsEmpresa::Nome);
    cdsLaudoAudiometrico = DataSet(ng::cdsLaudoAudiometrico::Nome);
    cdsModeloPCMSO = DataSet(ng::cdsModeloPCMSO::Nome);
    cdsModeloAnexo = DataSet(ng::cdsModeloAnexo::Nome);
    cdsRisco = DataSet(ng::cdsRisco::Nome);
    cdsAgenteRisco = DataSet(ng::cdsAgenteRisco::Nome);
    cdsUnidadeRisco = DataSet(ng::cdsUnidadeRisco::Nome);
    cdsExameRisco = DataSet(ng::cdsExameRisco::Nome);
    cdsUnidadeRiscoLT = DataSet(ng::cdsUnidadeRiscoLT::Nome);
    cdsOcupacao = DataSet(ng::cdsOcupacao::Nome);
    cdsPerfilOcupacional = DataSet(ng::cdsPerfilOcupacional::Nome);
    cdsGrupoAcesso = DataSet(ng::cdsGrupoAcesso::Nome);
    cdsModulo = DataSet(ng::cdsModulo::Nome);
    cdsRotina = DataSet(ng::cdsRotina::Nome);
    cdsNivelAcesso = DataSet(ng::cdsNivelAcesso::Nome);
    cdsConsNucleo = DataSet(ng::cdsConsNucleo::Nome);
    cdsAteServico = DataSet(ng::cdsAteServico::Nome);
    cdsAteServicoDetalhe = DataSet(ng::cdsAteServicoDetalhe::Nome);
    // These names are plain text that the compiler cannot check against the catalog; each must
    // equal a dataset name without its leading "c".
    auto src = [this](const char* n) { return DataSource(QLatin1String(n)); };
    dsRisco = src("dsRisco");
    dsAgenteRisco = src("dsAgenteRisco");
    dsUnidadeRisco = src("dsUnidadeRisco");
    dsOcupacao = src("dsOcupacao");
    dsGrupoAcesso = src("dsGrupoAcesso");
    dsModulo = src("dsModulo");
    dsRotina = src("dsRotina");

    // After insert: defaults.
    cdsUsuario->AfterInsert
        = [](TClientDataSet* d) { ng::cdsUsuario(d).FLUSUBLOQUEADO()->SetValue(QStringLiteral("N")); };
    cdsExame->AfterInsert = [](TClientDataSet* d) { ng::cdsExame(d).EXAIMPASO()->SetValue(1); };
    cdsPAtendimento->AfterInsert = [](TClientDataSet* d) { ng::cdsPAtendimento(d).PATTIPOAGENDA()->SetValue(2); };
    cdsProDisponibilidade->AfterInsert = [](TClientDataSet* d) {
        const ng::cdsProDisponibilidade p(d);
        p.PADCODIGO()->SetValue(0);
        // Day 2 is the first one DescDiaSemana can name, so a new row shows "Segunda" until
        // another day is chosen.
        p.PADDIASEMANA()->SetValue(2);
        p.PADTIPO()->SetValue(2);
    };
    cdsModeloPPRA->AfterInsert = [](TClientDataSet* d) {
        padroesModelo<ng::cdsModeloPPRA>(d);
        // Added on top of the shared defaults, because cdsModeloLaudo does not receive this one.
        ng::cdsModeloPPRA(d).MODEPINOMECOMERCIAL()->SetValue(0);
    };
    cdsModeloLaudo->AfterInsert = &padroesModelo<ng::cdsModeloLaudo>;
    cdsEmpCerFuncionario->AfterInsert = [this](TClientDataSet* d) {
        const ng::cdsEmpCerFuncionario f(d);
        const ng::cdsEmpCertificado c(cdsEmpCertificado);
        // The new employee row takes its three key values from the current certificate row, so
        // cdsEmpCertificado must be positioned on the right certificate before a row is inserted
        // here.
        f.CERCODIGO()->SetValue(c.CERCODIGO()->Value());
        f.EMPCODIGO()->SetValue(c.EMPCODIGO()->Value());
        f.CERDATA()->SetValue(c.CERDATA()->Value());
        f.FUNCODIGO()->SetValue(0);
    };

    // After scroll: dependent datasets.
    cdsEmpresa->AfterScroll = [this](TClientDataSet* d) {
        using P = ng::cdsLaudoAudiometrico::Param;
        // The company comes from the row just reached, but the núcleo comes from the session, so
        // the list reflects the session's núcleo at the time of the scroll.
        qv::data::Reabre(cdsLaudoAudiometrico,
            {{P::EMPCODIGO, ng::cdsEmpresa(d).EMPCODIGO()->Value()}, {P::NUCCODIGO, Sessao.NucCodigo}});
    };
    cdsEmpCertificado->AfterScroll = [this](TClientDataSet* d) {
        using P = ng::cdsEmpCerFuncionario::Param;
        const ng::cdsEmpCertificado c(d);
        // The parameter carries just the date, without the time of day; a certificate without a
        // valid date sends a null instead of an invalid date.
        const QDateTime data = c.CERDATA()->AsDateTime();
        qv::data::Reabre(cdsEmpCerFuncionario,
            {{P::CERCODIGO, c.CERCODIGO()->Value()}, {P::EMPCODIGO, c.EMPCODIGO()->Value()},
                {P::CERDATA, data.isValid() ? QVariant(data.date()) : QVariant()}});
    };
    cdsModeloPCMSO->AfterScroll = [this](TClientDataSet* d) {
        using P = ng::cdsModeloAnexo::Param;
        qv::data::Reabre(cdsModeloAnexo, {{P::MODCODIGO, ng::cdsModeloPCMSO(d).MODCODIGO()->Value()}, {P::TIPO, 2}});
    };
    DataSet(ng::cdsProCredenciadosNuc::Nome)->AfterScroll = [](TClientDataSet*) {};

    // Data changes of the data sources.
    dsRisco->OnDataChange = [this](TDataSource*, TField*) {
        using P = ng::cdsAgenteRisco::Param;
        // First link of the risk chain. The field argument is ignored, so a change to a single
        // field of the risk reloads the agents just as a move to another row does.
        qv::data::Reabre(cdsAgenteRisco,
            {{P::CLICODIGO, Sessao.CliCodigo}, {P::RISCODIGO, ng::cdsRisco(cdsRisco).RISCODIGO()->Value()}});
    };
    dsAgenteRisco->OnDataChange = [this](TDataSource*, TField*) {
        using P = ng::cdsUnidadeRisco::Param;
        const ng::cdsAgenteRisco a(cdsAgenteRisco);
        qv::data::Reabre(
            cdsUnidadeRisco, {{P::RISCODIGO, a.RISCODIGO()->Value()}, {P::AGTCODIGO, a.AGTCODIGO()->Value()}});
    };
    dsUnidadeRisco->OnDataChange = [this](TDataSource*, TField*) {
        const ng::cdsUnidadeRisco u(cdsUnidadeRisco);
        // The three key values are read before either reload, so the exams and the LT rows are
        // both requested for the same unit even if the first reload causes further events.
        const QVariant risco = u.RISCODIGO()->Value();
        const QVariant agente = u.AGTCODIGO()->Value();
        const QVariant unidade = u.UNICODIGO()->Value();
        using PE = ng::cdsExameRisco::Param;
        qv::data::Reabre(cdsExameRisco, {{PE::RISCODIGO, risco}, {PE::AGTCODIGO, agente}, {PE::UNICODIGO, unidade}});
        using PL = ng::cdsUnidadeRiscoLT::Param;
        qv::data::Reabre(
            cdsUnidadeRiscoLT, {{PL::RISCODIGO, risco}, {PL::AGTCODIGO, agente}, {PL::UNICODIGO, unidade}});
    };
    dsOcupacao->OnDataChange = [this](TDataSource*, TField* campo) {
        // Another row (or a posted one), not each field typed: a profile being
        // edited with its occupation is kept.
        if (campo)
            return;
        using P = ng::cdsPerfilOcupacional::Param;
        // Client and CBO are both taken from the occupation row, not from the session, so the
        // profile follows the client the occupation belongs to.
        const ng::cdsOcupacao o(cdsOcupacao);
        qv::data::Reabre(cdsPerfilOcupacional,
            {{P::CLICODIGO, o.CLICODIGO()->Value()}, {P::TP, 1}, {P::CBO, o.OCUCBO()->AsString()}});
    };
    // One handler serves the group, module and routine sources, since the access levels depend on
    // the combination. The module code is read from the routine row, not from cdsModulo, so it
    // always agrees with the routine code sent beside it.
    auto niveis = [this](TDataSource*, TField*) {
        if (!TelaNivelAcessoAberta)
            return;
        using P = ng::cdsNivelAcesso::Param;
        const ng::cdsRotina r(cdsRotina);
        qv::data::Reabre(cdsNivelAcesso,
            {{P::GRUCODIGO, ng::cdsGrupoAcesso(cdsGrupoAcesso).GRUCODIGO()->Value()},
                {P::MODCODIGO, r.MODCODIGO()->AsString()}, {P::ROTCODIGO, r.ROTCODIGO()->AsString()}});
    };
    dsGrupoAcesso->OnDataChange = niveis;
    dsModulo->OnDataChange = niveis;
    dsRotina->OnDataChange = niveis;
    // Reloading an open dataset closes it first, so moving to another group or routine with
    // unsaved levels also passes through this hook, not just closing the screen.
    cdsNivelAcesso->BeforeClose = [this](TClientDataSet*) { cdsNivelAcessoBeforeClose(); };

    // Calculated fields.
    cdsConsNucleo->OnCalcFields = [](TClientDataSet* d) {
        const ng::cdsConsNucleo n(d);
        // The values are matched to the members of Endereco by position. All are strings, so two
        // swapped entries would still compile and silently put, say, the city where the district
        // belongs.
        const Endereco e{n.NUCTIPOENDERECO()->AsString(), n.NUCENDERECO()->AsString(),
            n.NUCENDERECONUMERO()->AsString(), n.NUCCOMPLEMENTO()->AsString(), n.NUCBAIRRO()->AsString(),
            n.NUCCEP()->AsString(), n.NUCCIDADE()->AsString(), n.NUCESTADO()->AsString(), n.NUCDDD1()->AsString(),
            n.NUCTELEFONE1()->AsString()};
        n.ENDERECOCOMPLETO()->SetValue(EnderecoCompleto(e));
        n.ENDERECOCOMPLETO2()->SetValue(EnderecoCompleto2(e));
    };
    cdsAteServico->OnCalcFields = [](TClientDataSet* d) {
        const ng::cdsAteServico a(d);
        a.CalcBoletoGerado()->SetValue(
            a.ATEBOLETOGERADO()->AsInteger() == 1 ? QStringLiteral("Sim") : QStringLiteral("Não"));
    };
    cdsAteServicoDetalhe->OnCalcFields = [](TClientDataSet* d) {
        // Quantity times value, exact: the money of a billed item.
        const ng::cdsAteServicoDetalhe i(d);
        // Multiplying the decimal by an integer avoids floating point: 3 items at 19.90 give
        // exactly 59.70.
        i.Calc_ValorTotal()->SetAsDecimal(i.SDEVALOR()->AsDecimal() * qint64(i.SDEQUANTIDADE()->AsInteger()));
    };
    cdsProDisponibilidade->OnCalcFields = [](TClientDataSet* d) {
        const ng::cdsProDisponibilidade p(d);
        const QString nome = DescDiaSemana(p.PADDIASEMANA()->AsInteger());
        // A day without a name is stored as null rather than as empty text, so the field tests as
        // null.
        p.DescDiaSemana()->SetValue(nome.isEmpty() ? QVariant() : QVariant(nome));
    };
}

// A row still being edited is posted first, so that its changes are included in the count that
// decides whether to ask. With no changes the close goes ahead silently. Answering no sends
// nothing to the server and does not stop the close.
void TdmArqCadastroGeral::cdsNivelAcessoBeforeClose()
{
    if (cdsNivelAcesso->State() == qv::data::DataSetState::Edit
        || cdsNivelAcesso->State() == qv::data::DataSetState::Insert)
        cdsNivelAcesso->Post();
    if (cdsNivelAcesso->ChangeCount() > 0
        && MsgConfirma(QStringLiteral("Antes de realizar esta operação, é necessário gravar os dados ou cancela-los")
            + QLatin1Char('\n') + QStringLiteral("Deseja Gravar os dados ? ")))
        cdsNivelAcesso->ApplyUpdates(0);
}

#include "moc_ArqCadastroGeral.cpp"
