// The ASO and clinical-record printing (see ImpressaoASO.h).
#include "medicine/impressao/ImpressaoASO.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/contratos/medicina.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/remote/proxies.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/session/sessao.h"
#include "core/util/datas.h"
#include "medicine/catalog/ArqClinico.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/impressao/trabalho.h"
#include "platform/data/datasethelpers.h"
#include "platform/data/formatting.h"
#include "platform/report/template.h"
#include "platform/sys/clock.h"
#include "platform/sys/error.h"

#include <QLocale>
#include <QScopeGuard>

#include <memory>

using qv::data::TClientDataSet;
using qv::data::TField;
using qv::report::Report;
namespace nc = catalogo::ArqClinico;
namespace ncg = catalogo::ArqCadastroGeral;
namespace ncs = catalogo::ArqConsulta;

// Named, not anonymous: the module's other files share a unity batch with this one.
namespace impressao_aso {

using qv::medicine::variavel::kMarcado;
using qv::medicine::variavel::kVazio;
// The blank boxes of a date the physician writes by hand.
const QString kDataEmBranco = QStringLiteral("    /    /    ");
// The eSocial risk factor "absence of risk factors".
const QString kAusenciaRisco = QStringLiteral("09.01.001");

// Callers dereference the result without a test, so a null module has to stop here as an error the
// user can read.
TdmArqClinico* clinico()
{
    if (!dmArqClinico)
        throw qv::sys::Error(QStringLiteral("O módulo clínico não está disponível."));
    return dmArqClinico;
}

// Read from the global at the moment of the call, because the module in place can change from one
// job to the next. A report module must be set before a print routine gets here, as
// ModuloDoTrabalho does for the registered ones.
Report* relatorio()
{
    if (!dmArqRelatorioFast)
        throw qv::sys::Error(QStringLiteral("Nenhum módulo de relatório para imprimir."));
    return dmArqRelatorioFast->frxReport;
}

using qv::medicine::variavel::data;
using qv::medicine::variavel::marca;
using qv::medicine::variavel::texto;

// The template of that name for the núcleo, loaded into the job's report; false
// (the user told by CarregaRelatorio) when the server has none.
bool carregaModelo(const QString& nome, int nucleo)
{
    QString caminho;
    CarregaRelatorio(nome, nucleo, caminho);
    // An empty path is the one sign of failure. The print routines return on false without an
    // error of their own.
    if (caminho.isEmpty())
        return false;
    relatorio()->loadFromFile(caminho);
    return true;
}

// The three copies of the certificate, one page each.
void preencheVias(TdmArqClinico* dm, Report* r)
{
    TClientDataSet* vias = dm->cdsTempASO;
    // The dataset is created once and then reused. Emptying it before the appends keeps it at
    // three rows; without that a second print would find six.
    if (!vias->Active())
        vias->CreateDataSet();
    vias->EmptyDataSet();
    vias->AppendRecord({1, QStringLiteral("1ª VIA - EMPRESA")});
    vias->AppendRecord({2, QStringLiteral("2ª VIA - FUNCIONÁRIO")});
    vias->AppendRecord({3, QStringLiteral("3ª VIA - MÉDICO COORDENADOR")});
    vias->First();
    r->registerDataSet(QStringLiteral("dsTempASO"), vias);
}

// The kinds of exam whose complementary exams the server lists; any other is periodic.
int tipoExameComplementar(int tipo)
{
    // Types 1, 3, 4 and 5 pass through unchanged. For example, 3 stays 3, while 0, 2 and 6 all
    // become 2.
    return (tipo == 1 || tipo == 3 || tipo == 4 || tipo == 5) ? tipo : 2;
}

// One risk group and the report variables it feeds. The texts are narrow literals: risco can hold
// accents and is read as UTF-8, while the two variable names are plain ASCII and are read as
// Latin-1.
struct GrupoRisco {
    const char* risco; // the group's text in RISCO
    // Ticked when the group has at least one row.
    const char* marca;
    // Receives the group's agents joined by commas.
    const char* agentes;
};

// The order here is the order in which the groups' agents appear in AgenteRisco. The first text of
// a row is compared with RISCO in a filter, so it must be spelled as the data spells it, or the
// group is taken as having no rows.
const GrupoRisco kGrupos[] = {
    {"Físico", "RisFisico", "AgenteRiscoFisico"},
    {"Quimico", "RisQuimico", "AgenteRiscoQuimico"},
    {"Biológico", "RisBiologico", "AgenteRiscoBiologico"},
    {"Ergonômico", "RisErgonomico", "AgenteRiscoErgonomico"},
    {"Acidente", "RisAcidente", "AgenteRiscoAcidente"},
};

// Asks the server whether the company counts as having no risk. It is a remote call, so the
// callers make it only when the employee has no risk rows.
bool risAsoInexistente(int empresa)
{
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    return proxy.RisAsoInexistente(empresa);
}

// The employee's risks by group. With `ausencia`, a single row of the
// absence-of-risk factor is told apart from the groups.
void riscos(TdmArqClinico* dm, Report* r, int funcionario, int empresa, bool ausencia)
{
    // Blank first, because the code below writes only the marks of the groups it finds and would
    // leave the others with whatever they held.
    for (const char* v :
        {"RisQuimico", "RisFisico", "RisBiologico", "RisErgonomico", "RisAcidente", "RisInexistente", "AgenteRisco"})
        texto(r, QString::fromLatin1(v), kVazio);
    if (ausencia)
        texto(r, QStringLiteral("AusenciaRisco"), kVazio);
    const nc::cdsRisAso ris(dm->cdsRisAso);
    // The loop below ends with the last group's filter still on. It has to go before the
    // reopening, or the row count and the empty test would see that one group instead of all the
    // employee's risks.
    ris->SetFiltered(false);
    ris->SetFilter(QString());
    ris->Close();
    ris.Params().FUNCODIGO().SetAsInteger(funcionario);
    ris->Open();
    QString geral;
    // The factor must be the sole row. If it comes with a second risk, or the caller passed false,
    // its row is handled by group like the rest.
    if (ausencia && ris->RecordCount() == 1 && ris.AGTCODFATRIS()->AsString().trimmed() == kAusenciaRisco) {
        texto(r, QStringLiteral("AusenciaRisco"), kMarcado);
        texto(r, QStringLiteral("AusenciaRiscoDesc"), ris.AGTDESCRICAO()->AsString());
    } else if (!ris->IsEmpty()) {
        // The guard turns the controls back on even if a field read or a filter throws inside the
        // loop.
        ris->DisableControls();
        const auto volta = qScopeGuard([&] { ris->EnableControls(); });
        for (const GrupoRisco& g : kGrupos) {
            // Each pass replaces the previous group's filter, so the rows walked below belong to
            // one group only.
            ris->SetFilter(QStringLiteral("RISCO = ") + Report::quoted(QString::fromUtf8(g.risco)));
            ris->SetFiltered(true);
            if (ris->IsEmpty())
                continue;
            QStringList agentes;
            for (ris->First(); !ris->Eof(); ris->Next())
                agentes << ris.AGTDESCRICAO()->AsString();
            const QString lista = agentes.join(QStringLiteral(", "));
            texto(r, QString::fromLatin1(g.marca), kMarcado);
            texto(r, QString::fromLatin1(g.agentes), lista);
            // Each group adds its list and a separator. With "Ruído, Calor" in one group and
            // "Queda" in a later one, this ends as "Ruído, Calor, Queda, " and the last two
            // characters are cut below.
            geral += lista + QStringLiteral(", ");
        }
    } else {
        marca(r, QStringLiteral("RisInexistente"), risAsoInexistente(empresa));
    }
    // Drops the final comma and space. When no group added anything the size is 0, and the max
    // turns the -2 into 0. That is also the case of the absence factor, whose description goes to
    // AusenciaRiscoDesc instead.
    texto(r, QStringLiteral("AgenteRisco"), geral.left(std::max<qsizetype>(0, geral.size() - 2)));
}

// A Yes/No pair from a 0/1 answer; null or another value leaves both as they are.
void par(Report* r, const TField* f, const char* sim, const char* nao)
{
    if (f->IsNull())
        return;
    // An answer of 1 ticks the Yes and clears the No, and 0 does the reverse. A value such as 2
    // returns before either mark is written.
    const int v = f->AsInteger();
    if (v != 0 && v != 1)
        return;
    marca(r, QString::fromLatin1(sim), v == 1);
    marca(r, QString::fromLatin1(nao), v == 0);
}

// Ticks a lone box. Unlike par, it writes on each call, so null, 0 or any value but 1 leaves the
// box unticked.
void unica(Report* r, const TField* f, const char* nome)
{
    marca(r, QString::fromLatin1(nome), !f->IsNull() && f->AsInteger() == 1);
}

// Carries the answers of the exam's current row to the report's marks. The caller must have made
// sure there is a row.
void anamnese(Report* r, const nc::cdsImpExaClinico& e)
{
    par(r, e.FEADIP(), "DIPSim", "DIPNao");
    par(r, e.FEADST(), "DSTSim", "DSTNao");
    par(r, e.FEACONVULSAO(), "DECSim", "DECNao");
    unica(r, e.FEADISPNEIA(), "Dispneia");
    unica(r, e.FEADORCOLUNAVERT(), "DorColuna");
    unica(r, e.FEAGASTRALGIA(), "Gastralgia");
    par(r, e.FEAETILISTA(), "EtilistaSim", "EtilistaNao");
    if (!e.FEAETILISTA()->IsNull()) {
        const int v = e.FEAETILISTA()->AsInteger();
        const QString freq = e.FEAETILISTADESC()->AsString();
        // The frequency is free of any code and is matched by its exact text, capitals included.
        const bool conhecida = freq == QLatin1String("Social") || freq == QLatin1String("Frequente")
            || freq == QLatin1String("Inveterado");
        // "No" clears the three frequency marks. "Yes" with a known frequency ticks one and clears
        // the other two. "Yes" with some other text leaves all three untouched, since none of them
        // would be true.
        if ((v == 1 && conhecida) || v == 0) {
            marca(r, QStringLiteral("EtilistaSocial"), v == 1 && freq == QLatin1String("Social"));
            marca(r, QStringLiteral("EtilistaFrequente"), v == 1 && freq == QLatin1String("Frequente"));
            marca(r, QStringLiteral("EtilistaInveterado"), v == 1 && freq == QLatin1String("Inveterado"));
        }
    }
    par(r, e.FEATABAGISMO(), "TabagismoSim", "TabagismoNao");
    if (!e.FEATABAGISMO()->IsNull()) {
        const int v = e.FEATABAGISMO()->AsInteger();
        const QString qtd = e.FEATABAGISMODESC()->AsString();
        const bool ate20 = qtd == QStringLiteral("Até 20 Cigarros");
        const bool mais20 = qtd == QStringLiteral("+ de 20 Cigarros");
        // Same rule as for the drinking frequency: 1 with a known amount ticks one mark, 0 clears
        // both, and 1 with an unknown text changes neither.
        if ((v == 1 && (ate20 || mais20)) || v == 0) {
            marca(r, QStringLiteral("TabagismoAte20"), v == 1 && ate20);
            marca(r, QStringLiteral("TabagismoMais20"), v == 1 && mais20);
        }
    }
    par(r, e.FEAPRATESPORTE(), "HobbySim", "HobbyNao");
    unica(r, e.FEAAFPDM(), "AntFamPaiDM");
    unica(r, e.FEAAFPHAS(), "AntFamPaiHAS");
    unica(r, e.FEAAFPAVC(), "AntFamPaiAVC");
    unica(r, e.FEAAFPIAM(), "AntFamPaiIAM");
    unica(r, e.FEAAFMDM(), "AntFamMaeDM");
    unica(r, e.FEAAFMHAS(), "AntFamMaeHAS");
    unica(r, e.FEAAFMAVC(), "AntFamMaeAVC");
    unica(r, e.FEAAFMIAM(), "AntFamMaeIAM");
    par(r, e.FEASOFREUAT(), "SofreuATSim", "SofreuATNao");
    par(r, e.FEAMULHERCIRG(), "MulherCirgSim", "MulherCirgNao");
}

// The núcleo the session works in, as the registry module holds it.
TClientDataSet* nucleoDaSessao()
{
    if (!dmArqCadastroGeral)
        throw qv::sys::Error(QStringLiteral("O módulo de cadastro não está disponível."));
    const ncg::cdsConsNucleo nuc(dmArqCadastroGeral->cdsConsNucleo);
    // The row test comes first so that the code is not read from an empty or closed dataset.
    const auto naSessao
        = [nuc] { return qv::data::TemLinhas(nuc) && nuc.NUCCODIGO()->AsInteger() == Sessao.NucCodigo; };
    // Goes from the cheapest way to the dearest: keep the current row if it is the session's, else
    // move to it among the loaded rows, else reopen the dataset for it. The dataset is shared, so
    // the last two change the current row for other users of it too. The reopening may still find
    // nothing, which is why enderecoELogo tests for rows again.
    if (!naSessao()
        && !(qv::data::TemLinhas(nuc) && nuc->Locate(ncg::cdsConsNucleo::Campo::NUCCODIGO, Sessao.NucCodigo)))
        qv::data::Reabre(nuc,
            {{ncg::cdsConsNucleo::Param::CLICODIGO, Sessao.CliCodigo},
                {ncg::cdsConsNucleo::Param::NUCCODIGO, Sessao.NucCodigo},
                {ncg::cdsConsNucleo::Param::TIPOPARAMETRO, 1}});
    return nuc;
}

// The address line and logo of the certificate: the núcleo's, or the third
// party's when the company is one of a third party that issues its own ASO.
void enderecoELogo(Report* r, int tipoEmpresa, const QVariant& terceiro, bool soAtivo)
{
    // The núcleo's address is the starting value, and the third party's replaces it further down
    // only when all its conditions hold.
    const ncg::cdsConsNucleo nuc(nucleoDaSessao());
    QString endereco;
    if (qv::data::TemLinhas(nuc))
        endereco = nuc.NUCRAZAOSOCIAL()->AsString() + QStringLiteral(" - ") + nuc.ENDERECOCOMPLETO()->AsString();
    QString tipoLogo = QStringLiteral("0");
    // Company type and third-party code are both required. A company of type 4 without a code
    // keeps the núcleo's address and logo.
    if (tipoEmpresa == 4 && !terceiro.isNull()) {
        if (!dmArqConsulta)
            throw qv::sys::Error(QStringLiteral("O módulo de consulta não está disponível."));
        const ncs::cdsTerceiro ter(dmArqConsulta->AchaDataSet(ncs::cdsTerceiro::Nome));
        // The dataset is looked up by name and may not be found, so it is tested before its first
        // use.
        if (!ter)
            throw qv::sys::Error(QStringLiteral("O cadastro de terceiros não está disponível."));
        ter->Close();
        ter.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
        ter.Params().TIPOPARAMETRO().SetAsInteger(1);
        ter.Params().TERCODIGO().SetValue(terceiro);
        // With soAtivo the parameter is 1, otherwise it is passed as null. The certificate of a
        // done exam asks for 1, the scheduled one for null.
        ter.Params().TERATIVO().SetValue(soAtivo ? QVariant(1) : QVariant());
        ter->Open();
        // The picture shows the JPEG as the server keeps it.
        if (qv::data::TemLinhas(ter) && ter.TERASO()->AsInteger() == 1) {
            // Address and logo type change together, so the certificate cannot show one party's
            // logo beside the other's address. A third party whose TERASO is not 1 leaves both
            // with the núcleo.
            tipoLogo = QStringLiteral("1");
            endereco = ter.TERNOME()->AsString() + QStringLiteral(" - ") + ter.ENDERECOCOMPLETO()->AsString();
        }
    }
    texto(r, QStringLiteral("EnderecoASO"), endereco);
    texto(r, QStringLiteral("TipoLogo"), tipoLogo);
    // No script of a template is run, so the choice of logo its script made is
    // made here, on the pictures whose names start with "LogoNucleo" and
    // "LogoTerceiro" when the template has them.
    const bool doTerceiro = tipoLogo == QLatin1String("1");
    for (const qv::report::PageDef& p : r->reportTemplate().pages)
        for (const qv::report::BandDef& b : p.bands)
            for (const qv::report::ObjectDef& o : b.objects) {
                // Sets the matching pictures both ways, shown as well as hidden, so the result
                // does not depend on how the template left them. Names are matched by prefix, so
                // "LogoTerceiro2" follows the same choice.
                if (o.name.startsWith(QLatin1String("LogoTerceiro"), Qt::CaseInsensitive))
                    r->setObjectVisible(o.name, doTerceiro);
                else if (o.name.startsWith(QLatin1String("LogoNucleo"), Qt::CaseInsensitive))
                    r->setObjectVisible(o.name, !doTerceiro);
            }
}

// Asks the server for the coordinating physician's name. The call also fills in a professional
// code, which the certificate does not use and which is dropped here.
QString coordenador(int empresa, int funcionario)
{
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    int proCodigo = 0;
    QString nome;
    proxy.MedicoCoordenador(empresa, Sessao.NucCodigo, funcionario, proCodigo, nome);
    return nome;
}

// Fetches from the server the phrases that fill the recommendation when no exam supplies one.
QString frasesASO(int funcionario)
{
    TsmClinicoClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    return proxy.CarregarFrasesASO(funcionario);
}

// Sets both pages explicitly, so a page that was hidden before is shown again when asked for.
void paginas(Report* r, bool bASO, bool bFicha)
{
    r->setPageVisible(QStringLiteral("ASO"), bASO);
    r->setPageVisible(QStringLiteral("FichaClinica"), bFicha);
}

} // namespace impressao_aso

using namespace impressao_aso;

// Loads the print copies from the employee and exam currently open in the module. It reopens
// cdsImpFuncionario for the employee and a date, then narrows cdsImpExaClinico to the open exam.
// Both results stay in the shared module, where the print routines read them afterwards.
void PrepararImpressaoClinico(bool bHoje)
{
    TdmArqClinico* dm = clinico();
    const nc::cdsFuncionario fun(dm->cdsFuncionario);
    const nc::cdsExaClinico exa(dm->cdsExaClinico);
    if (!qv::data::TemLinhas(fun.get()))
        throw qv::sys::Error(QStringLiteral("Nenhum funcionário aberto para imprimir."));
    const bool temExame = qv::data::TemLinhas(exa.get());
    // Stays null both when no exam is open and when the open one has no date, and the two cases
    // then fall back to today alike.
    const QVariant realizado = temExame ? exa.FEADATAREALIZADO()->Value() : QVariant();
    const nc::cdsImpFuncionario imp(dm->cdsImpFuncionario);
    imp->Close();
    imp.Params().FUNCODIGO().SetValue(fun.FUNCODIGO()->Value());
    // With bHoje false and an exam done on 10 March, the data is asked for as of 10 March. With
    // bHoje true, or no exam date, it is asked for as of today at midnight.
    if (bHoje || realizado.isNull())
        imp.Params().FEADATA().SetAsDateTime(QDateTime(qv::sys::Clock::today(), QTime(0, 0)));
    else
        imp.Params().FEADATA().SetAsDateTime(exa.FEADATAREALIZADO()->AsDateTime());
    imp->Open();
    // The exam's code is a number the module read; the filter holds nothing else.
    const qint64 codigo = temExame ? exa.FEACODIGO()->Value().toLongLong() : -1;
    // Without an open exam the code is -1. If the filter leaves no row, ImprimirASO and
    // ImprimirRelatorioClinico stop with an error, so a caller that needs an exam must test for
    // rows after this.
    dm->cdsImpExaClinico->SetFilter(QStringLiteral("FEACODIGO = ") + QString::number(codigo));
    dm->cdsImpExaClinico->SetFiltered(true);
}

// Prints the certificate, the clinical record or both for an exam already recorded. The data is
// prepared first, then the template loaded, then the variables filled from the print copies, and
// last the pages chosen and the report run in the mode given.
void ImprimirASO(bool bASO, bool bFicha, bool bMarcas, bool bTempoEmpresa, bool bPrepara, bool bExibirData,
    const QString& pModo, const QString& pArquivo, const QString& pPaginas)
{
    TdmArqClinico* dm = clinico();
    Report* r = relatorio();
    // A caller that passes false must have run PrepararImpressaoClinico itself, because everything
    // below reads the copies it loads.
    if (bPrepara)
        PrepararImpressaoClinico(false);
    const nc::cdsImpFuncionario f(dm->cdsImpFuncionario);
    const nc::cdsImpExaClinico e(dm->cdsImpExaClinico);
    if (!qv::data::TemLinhas(f.get()) || !qv::data::TemLinhas(e.get()))
        throw qv::sys::Error(QStringLiteral("Nenhum exame clínico para imprimir."));
    // Needs the prepared row, since the template is chosen by the employee's own núcleo and not by
    // the session's.
    if (!carregaModelo(QStringLiteral("ClinicoASO.fr3"), f.NUCCODIGO()->AsInteger()))
        return;
    texto(r, QStringLiteral("Usuario"), Sessao.UsuNome);
    texto(r, QStringLiteral("ExibirData"), bExibirData ? QStringLiteral("S") : QStringLiteral("N"));
    preencheVias(dm, r);

    const int funcionario = f.FUNCODIGO()->AsInteger();
    const int empresa = f.EMPCODIGO()->AsInteger();
    const nc::cdsExaCompAso comp(dm->cdsExaCompAso);
    // Closed before the parameters change, so that the opening below fetches the complementary
    // exams of this exam and not the rows of an earlier print.
    comp->Close();
    comp.Params().FEACODIGOCLINICO().SetValue(e.FEACODIGO()->Value());
    comp.Params().REFERENCIA().SetValue(e.FEAEXAREFERENCIA()->Value());
    comp.Params().FUNCODIGO().SetAsInteger(funcionario);
    comp.Params().TIPOEXAME().SetAsInteger(tipoExameComplementar(e.FEATIPOEXAME()->AsInteger()));
    comp->Open();

    riscos(dm, r, funcionario, empresa, true);

    texto(r, QStringLiteral("MedicoExaminador"), e.PRONOME()->AsString());
    texto(r, QStringLiteral("CRMMedico"), e.PROREGISTRO()->AsString());
    texto(r, QStringLiteral("Peso"), e.FEAPESO()->AsString() + QStringLiteral(" kg"));
    texto(r, QStringLiteral("Altura"), e.FEAALTURA()->AsString() + QStringLiteral(" m"));
    texto(r, QStringLiteral("PA"), e.FEAPA1()->AsString() + QStringLiteral(" X ") + e.FEAPA2()->AsString());
    texto(
        r, QStringLiteral("Temperatura"), qv::data::FormatFloat(QStringLiteral("#0.0"), e.FEATEMPERATURA()->AsFloat()));
    anamnese(r, e);

    // The result. Apt with a restriction ticks its own mark, so that the
    // certificate does not read as plainly apt, and names the restriction first.
    QString restricao;
    // Without bMarcas the three result marks are blanked, so that the result can be filled in on
    // paper.
    if (bMarcas) {
        switch (e.FEARESULTADO()->AsInteger()) {
        case 1:
            marca(r, QStringLiteral("ResultadoInapto"), true);
            marca(r, QStringLiteral("ResultadoApto"), false);
            marca(r, QStringLiteral("ResultadoAptoRestricao"), false);
            texto(r, QStringLiteral("ResultadoExame"), QStringLiteral("INAPTO"));
            break;
        case 2:
            marca(r, QStringLiteral("ResultadoInapto"), false);
            marca(r, QStringLiteral("ResultadoApto"), true);
            marca(r, QStringLiteral("ResultadoAptoRestricao"), false);
            texto(r, QStringLiteral("ResultadoExame"), QStringLiteral("APTO"));
            break;
        // The result text still reads APTO here. What tells this case from a plain result 2 is the
        // third mark and the restriction that opens the recommendation.
        case 3:
            marca(r, QStringLiteral("ResultadoInapto"), false);
            marca(r, QStringLiteral("ResultadoApto"), false);
            marca(r, QStringLiteral("ResultadoAptoRestricao"), true);
            texto(r, QStringLiteral("ResultadoExame"), QStringLiteral("APTO"));
            restricao = QStringLiteral("RESTRIÇÃO: ") + e.FEARESULTRESTRICAO()->AsString();
            break;
        // A null or unknown result writes neither marks nor text.
        default:
            break;
        }
    } else {
        for (const char* v : {"ResultadoInapto", "ResultadoApto", "ResultadoAptoRestricao"})
            texto(r, QString::fromLatin1(v), kVazio);
    }
    // The restriction takes the first line and the recommendation the next. Without a restriction
    // the text begins with an empty line.
    texto(r, QStringLiteral("Recomendacao"), restricao + QStringLiteral("\r\n") + e.FEARECOMENDACAOASO()->AsString());

    // A null date becomes an invalid QDate, which the later steps test with isValid.
    const QDate realizado = e.FEADATAREALIZADO()->IsNull() ? QDate() : e.FEADATAREALIZADO()->AsDateTime().date();
    // Two conditions, so a done exam still prints blank date boxes when the caller asked for no
    // date.
    texto(r, QStringLiteral("DataRealizacaoExame"),
        (realizado.isValid() && bExibirData) ? data(realizado) : kDataEmBranco);
    texto(r, QStringLiteral("TipoExame"), e.FEATPEXDESC()->AsString());

    // Either flag makes the time in the company be counted from admission up to the exam, or up to
    // today when the exam has no date. Otherwise the value that came with the employee's row is
    // used.
    if (bTempoEmpresa || bFicha) {
        const QDate admissao = f.FUNADMISSAO()->IsNull() ? QDate() : f.FUNADMISSAO()->AsDateTime().date();
        const QDate exame = realizado.isValid() ? realizado : qv::sys::Clock::today();
        texto(r, QStringLiteral("TempoEmpresa"), qv::medicine::TempoEmpresa(admissao, exame));
    } else {
        texto(r, QStringLiteral("TempoEmpresa"), f.FUNTEMPOEMPRESA()->AsString());
    }
    texto(r, QStringLiteral("TempoFuncao"), f.FUNTEMPOFUNCAOCALC()->AsString());

    // The trimmed copy only decides whether a name is there. A name of blanks counts as missing
    // and costs a call to the server, while a real one is printed as stored.
    const QString nomeCoordenador = e.FEAMEDICOCOORDENADOR()->AsString().trimmed();
    texto(r, QStringLiteral("MedicoCoordenador"),
        nomeCoordenador.isEmpty() ? coordenador(empresa, funcionario) : e.FEAMEDICOCOORDENADOR()->AsString());

    enderecoELogo(r, f.TPEEMPRESA()->AsInteger(), f.TERCODIGO()->Value(), true);

    // The page list matters only when both parts are printed. For example, "1,2" becomes "1,2,4",
    // while an empty list stays empty, since adding to it would give ",4".
    QString lista = pPaginas;
    if (!bASO)
        r->setPageVisible(QStringLiteral("ASO"), false);
    else if (!bFicha)
        r->setPageVisible(QStringLiteral("FichaClinica"), false);
    else if (!lista.isEmpty())
        lista += QStringLiteral(",4"); // the record follows the three copies
    dmArqRelatorioFast->ExecutaRelatorio(pModo, pArquivo, lista);

    // The print copies are emptied locally; their exams go with the employee's row.
    if (bPrepara)
        dm->cdsImpFuncionario->EmptyDataSet();
}

// Prints the form for an exam still to be done, to be completed by hand. Names, risks and
// complementary exams are filled in, while answers, measures and result are left blank. The exam's
// details come as arguments, not from the exam open in the module.
void ImprimirASOAgendamento(int pCodigoClinico, bool bASO, bool bFicha, const QString& pExaminador,
    const QString& pRegistro, const QString& pTipoExame, int pTipoExameCodigo, bool bPDF, const QString& pArquivo)
{
    TdmArqClinico* dm = clinico();
    const nc::cdsFuncionario fun(dm->cdsFuncionario);
    qv::medicine::TrabalhoRelatorio modulo;
    // Runs on each way out, including the early return when the template is missing. Declared
    // after modulo, it runs before modulo is destroyed, so the shared datasets are put back first.
    const auto restaura = qScopeGuard([&] {
        dm->cdsRisAso->SetFiltered(false);
        // Cancelling undoes the dates cleared below, which must not stay as pending changes. It
        // comes before the close and only on an open dataset.
        if (dm->cdsExaCompAso->Active())
            dm->cdsExaCompAso->CancelUpdates();
        dm->cdsExaCompAso->Close();
        dm->cdsImpExaClinico->SetFiltered(false);
    });
    Report* r = modulo.Relatorio();
    // Takes the session's núcleo, because the employee's print copy is not loaded until the next
    // step.
    if (!carregaModelo(QStringLiteral("ClinicoASO.fr3"), Sessao.NucCodigo))
        return;
    // Passing true asks for the data as of today, whatever date an exam open in the module may
    // have.
    PrepararImpressaoClinico(true);
    preencheVias(dm, r);

    const int funcionario = fun.FUNCODIGO()->AsInteger();
    const nc::cdsExaCompAso comp(dm->cdsExaCompAso);
    comp->Close();
    comp.Params().FEACODIGOCLINICO().SetAsInteger(pCodigoClinico);
    comp.Params().REFERENCIA().SetAsInteger(-1);
    comp.Params().FUNCODIGO().SetAsInteger(funcionario);
    comp.Params().TIPOEXAME().SetAsInteger(tipoExameComplementar(pTipoExameCodigo));
    comp->Open();
    // The exams are still to be done: no date shows (a local change, cancelled afterwards).
    for (comp->First(); !comp->Eof(); comp->Next()) {
        // Each row needs its own edit and post, as the clearing is recorded row by row in the
        // local change log.
        comp->Edit();
        comp.FEADTREALIZADO()->Clear();
        comp->Post();
    }
    // The loop leaves the dataset at its end, so it is taken back to the first row.
    comp->First();

    riscos(dm, r, funcionario, fun.EMPCODIGO()->AsInteger(), false);

    // Blanked one by one because anamnese, which would otherwise write most of these marks, is not
    // called for an exam that has no answers yet.
    for (const char* v : {"DIPSim", "DIPNao", "DSTSim", "DSTNao", "Dispneia", "DorColuna", "Gastralgia", "EtilistaSim",
             "EtilistaNao", "EtilistaSocial", "EtilistaFrequente", "EtilistaInveterado", "TabagismoSim", "TabagismoNao",
             "TabagismoAte20", "TabagismoMais20", "HobbySim", "HobbyNao", "AntFamPaiDM", "AntFamPaiHAS", "AntFamPaiAVC",
             "AntFamPaiIAM", "AntFamMaeDM", "AntFamMaeHAS", "AntFamMaeAVC", "AntFamMaeIAM", "SofreuATSim",
             "SofreuATNao", "MulherCirgSim", "MulherCirgNao", "Convulsao", "MulherAbortoSim", "MulherAbortoNao", "Peso",
             "Altura", "PA", "ResultadoInapto", "ResultadoApto", "ResultadoAptoRestricao"})
        texto(r, QString::fromLatin1(v), kVazio);
    // Today's date is printed only when an examiner is named. Without one, the date is left to be
    // written by hand together with the name.
    texto(r, QStringLiteral("DataRealizacaoExame"),
        pExaminador.isEmpty() ? kDataEmBranco : data(qv::sys::Clock::today()));
    texto(r, QStringLiteral("MedicoExaminador"), pExaminador);
    texto(r, QStringLiteral("CRMMedico"), pRegistro);
    texto(r, QStringLiteral("TipoExame"), pTipoExame);
    texto(r, QStringLiteral("Recomendacao"), frasesASO(funcionario) + QStringLiteral("\r\n"));
    texto(r, QStringLiteral("MedicoCoordenador"), coordenador(fun.EMPCODIGO()->AsInteger(), funcionario));
    enderecoELogo(r, fun.TPEEMPRESA()->AsInteger(), fun.TERCODIGO()->Value(), false);

    // Replaces the filter that PrepararImpressaoClinico set to the exam open in the module, whose
    // data would otherwise be available to this blank form.
    dm->cdsImpExaClinico->SetFilter(QStringLiteral("FEACODIGO = -1"));
    dm->cdsImpExaClinico->SetFiltered(true);
    paginas(r, bASO, bFicha);
    texto(r, QStringLiteral("Usuario"), Sessao.UsuNome);
    // The file name goes along only with mode P. In mode V it is passed empty even if the caller
    // gave one.
    modulo->ExecutaRelatorio(bPDF ? QStringLiteral("P") : QStringLiteral("V"), bPDF ? pArquivo : QString());
}

namespace qv::medicine {

// Writes a date in words: 5 March 2024 gives "05 de março de 2024". An invalid date gives an empty
// string.
QString DataPorExtenso(const QDate& d)
{
    if (!d.isValid())
        return {};
    // The locale is fixed, so the month comes out in Portuguese on a machine set to another
    // language.
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return QStringLiteral("%1 de %2 de %3")
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(br.monthName(d.month(), QLocale::LongFormat).toLower())
        .arg(d.year(), 4, 10, QLatin1Char('0'));
}

// Twelve calendar months, not 365 days. When the day does not exist in the target month, Qt takes
// the last one that does: 29 February 2024 gives 28 February 2025.
QDate VencimentoASO(const QDate& d)
{
    return d.isValid() ? d.addMonths(12) : QDate();
}

} // namespace qv::medicine

// Fills the graphic form, which takes its texts from report variables. Employee and exam are read
// from the module's open datasets, and the print copy supplies only the result. pData is the date
// printed as the exam's, and bDatas decides whether the complementary exams show theirs.
void ImprimirASOGrafica(int pTipoExame, bool bDatas, const QDateTime& pData, const QString& pModo)
{
    TdmArqClinico* dm = clinico();
    Report* r = relatorio();
    PrepararImpressaoClinico(false);
    if (!carregaModelo(QStringLiteral("ASOGraficaHT.fr3"), Sessao.NucCodigo))
        return;
    texto(r, QStringLiteral("Usuario"), Sessao.UsuNome);
    const nc::cdsFuncionario f(dm->cdsFuncionario);
    const nc::cdsExaClinico exa(dm->cdsExaClinico);
    const nc::cdsImpExaClinico imp(dm->cdsImpExaClinico);

    // The variable to tick and the text to print for one type of exam. They differ where the text
    // needs accents or other words.
    struct Tipo {
        const char* marca;
        const char* texto;
    };
    // Indexed by pTipoExame minus 1, so the order must not change. Type 4, for instance, reads
    // index 3: it ticks MudancaFuncao and prints "Mudança de Risco".
    static const Tipo tipos[] = {{"Admissional", "Admissional"}, {"Periodico", "Periódico"},
        {"Demissional", "Demissional"}, {"MudancaFuncao", "Mudança de Risco"}, {"RetornoTrab", "Retorno ao Trabalho"}};
    for (const Tipo& t : tipos)
        texto(r, QString::fromLatin1(t.marca), kVazio);
    for (const char* v : {"RetDoencaOcu", "RetDoencaAci", "RetAcidenteTrab", "RetParto", "RetOutros"})
        texto(r, QString::fromLatin1(v), kVazio);
    // Whole calendar years, as everywhere else an age is shown: a year of
    // 365.25 days would be a day off around birthdays.
    const QDate nascimento = f.FUNNASCIMENTO()->IsNull() ? QDate() : f.FUNNASCIMENTO()->AsDateTime().date();
    texto(r, QStringLiteral("Idade"),
        nascimento.isValid() ? CalculaIdade(nascimento, qv::sys::Clock::today()) : QString());
    // Keeps the index within the five entries. A type such as 0, which the registered routine
    // passes when it has no number, leaves all the marks blank.
    if (pTipoExame >= 1 && pTipoExame <= 5) {
        const Tipo& t = tipos[pTipoExame - 1];
        texto(r, QString::fromLatin1(t.marca), kMarcado);
        texto(r, QStringLiteral("TipoExame"), QString::fromUtf8(t.texto));
    }

    texto(r, QStringLiteral("ResultadoInapto"), kVazio);
    texto(r, QStringLiteral("ResultadoApto"), kVazio);
    // The exam is optional on this form. Without one, both result marks stay blank and no error is
    // raised.
    if (qv::data::TemLinhas(imp.get())) {
        const int resultado = imp.FEARESULTADO()->AsInteger();
        if (resultado == 1)
            texto(r, QStringLiteral("ResultadoInapto"), kMarcado);
        else if (resultado == 2 || resultado == 3)
            texto(r, QStringLiteral("ResultadoApto"), kMarcado);
    }

    texto(r, QStringLiteral("NomeFuncionario"), f.FUNNOME()->AsString());
    // DisplayText gives the value as the field formats it for display, where AsString would give
    // the raw one. The CPF below is taken the same way.
    texto(r, QStringLiteral("CNPJEmpresa"), f.EMPCNPJ()->DisplayText());
    texto(r, QStringLiteral("NomeEmpresa"), f.EMPRAZAOSOCIAL()->AsString());
    texto(r, QStringLiteral("Setor"), f.SETNOME()->AsString());
    texto(r, QStringLiteral("Funcao"), f.FCONOME()->AsString());
    texto(r, QStringLiteral("FunRG"), f.FUNRG()->AsString());
    texto(r, QStringLiteral("FunCPF"), f.FUNCPF()->DisplayText());
    texto(r, QStringLiteral("FunIdade"), f.FUNIDADE()->AsString());
    texto(r, QStringLiteral("DataNascimento"), nascimento.isValid() ? data(nascimento) : QString());
    const QDate dia = pData.date();
    // The blanks in the pattern are part of the output: 5 March 2024 gives "05   03     2024 ".
    texto(
        r, QStringLiteral("DataExame"), dia.isValid() ? dia.toString(QStringLiteral("dd   MM     yyyy ")) : QString());
    texto(r, QStringLiteral("TempoEmpresa"), kVazio);
    texto(r, QStringLiteral("TempoFuncao"), kVazio);
    // Only a missing exam or a null recommendation brings in the server's phrases. A
    // recommendation stored as an empty string is printed as it is.
    const bool semRecomendacao = !qv::data::TemLinhas(exa.get()) || exa.FEARECOMENDACAOASO()->IsNull();
    texto(r, QStringLiteral("Recomendacao"),
        semRecomendacao ? frasesASO(f.FUNCODIGO()->AsInteger()) + QStringLiteral("\r\n")
                        : exa.FEARECOMENDACAOASO()->AsString());

    for (const char* v :
        {"RisQuimico", "RisFisico", "RisBiologico", "RisErgonomico", "RisAcidente", "RisInexistente", "AgenteRisco"})
        texto(r, QString::fromLatin1(v), kVazio);
    const nc::cdsRisAso ris(dm->cdsRisAso);
    // Any filter left by riscos is removed before the reopening, or the rows of the other groups
    // would be missed.
    ris->SetFiltered(false);
    ris->SetFilter(QString());
    ris->Close();
    ris.Params().FUNCODIGO().SetValue(f.FUNCODIGO()->Value());
    ris->Open();
    QString agentes, porLinha;
    if (!ris->IsEmpty()) {
        // Indexed by RISCODIGO minus 1, so 1 ticks RisFisico and 5 ticks RisAcidente.
        static const char* const marcas[] = {"RisFisico", "RisQuimico", "RisBiologico", "RisErgonomico", "RisAcidente"};
        // Worked out before the loop, while the dataset still stands on its first row.
        const bool soAusencia = ris->RecordCount() == 1 && ris.AGTCODFATRIS()->AsString().trimmed() == kAusenciaRisco;
        for (ris->First(); !ris->Eof(); ris->Next()) {
            const int grupo = ris.RISCODIGO()->AsInteger();
            // The absence factor on its own in group 1 must not tick the physical risk. Its
            // description is still added to both lists below. Codes outside 1 to 5 tick nothing
            // but are listed too.
            if (grupo >= 1 && grupo <= 5 && !(grupo == 1 && soAusencia))
                texto(r, QString::fromLatin1(marcas[grupo - 1]), kMarcado);
            agentes += ris.AGTDESCRICAO()->AsString() + QStringLiteral(", ");
            // Builds the second list, one line per agent with its group in front, such as "Físico:
            // Ruído".
            porLinha += ris.RISCO()->AsString() + QStringLiteral(": ") + ris.AGTDESCRICAO()->AsString()
                + QStringLiteral("\r\n");
        }
    } else {
        marca(r, QStringLiteral("RisInexistente"), risAsoInexistente(f.EMPCODIGO()->AsInteger()));
    }
    // Removes the last separator: "Ruído, Calor, " becomes "Ruído, Calor". The max keeps the
    // length at 0 when there are no risks.
    texto(r, QStringLiteral("RisAgente"), agentes.left(std::max<qsizetype>(0, agentes.size() - 2)));
    texto(r, QStringLiteral("RisAgenteVarnoth"), porLinha);

    const nc::cdsExaCompAso comp(dm->cdsExaCompAso);
    comp->Close();
    comp.Params().FUNCODIGO().SetValue(f.FUNCODIGO()->Value());
    comp.Params().TIPOEXAME().SetAsInteger(tipoExameComplementar(pTipoExame));
    // With no exam open the code is passed as -1 and the reference as null, so the complementary
    // exams are asked for by employee and type alone.
    comp.Params().FEACODIGOCLINICO().SetValue(qv::data::TemLinhas(exa.get()) ? exa.FEACODIGO()->Value() : QVariant(-1));
    comp.Params().REFERENCIA().SetValue(qv::data::TemLinhas(exa.get()) ? exa.FEAEXAREFERENCIA()->Value() : QVariant());
    comp->Open();
    // Blanks the twelve slots first, because the loop below fills only as many as there are exams.
    for (int n = 1; n <= 12; ++n) {
        texto(r, QStringLiteral("DataExame%1").arg(n), kVazio);
        texto(r, QStringLiteral("Exame%1").arg(n), kVazio);
    }
    // Every exam is named, the thirteenth on as well (the form shows twelve).
    int n = 0;
    for (comp->First(); !comp->Eof(); comp->Next()) {
        ++n;
        texto(r, QStringLiteral("Exame%1").arg(n), comp.EXANOMECOMERCIAL()->AsString());
        if (bDatas) {
            // An exam without a date of its own takes the date of the form. If that one is invalid
            // too, toString gives an empty string.
            const QDate feito = comp.FEADTREALIZADO()->IsNull() ? dia : comp.FEADTREALIZADO()->AsDateTime().date();
            texto(r, QStringLiteral("DataExame%1").arg(n), feito.toString(QStringLiteral("dd / MM / yyyy")));
        }
    }

    texto(r, QStringLiteral("DataVencimentoASO"),
        dia.isValid() ? qv::medicine::VencimentoASO(dia).toString(QStringLiteral("dd / MM / yyyy")) : QString());
    // The date written in words is the day the exam was done, despite the variable's name. With no
    // exam or no date it is invalid and prints as empty text.
    const QDate realizado = (qv::data::TemLinhas(exa.get()) && !exa.FEADATAREALIZADO()->IsNull())
        ? exa.FEADATAREALIZADO()->AsDateTime().date()
        : QDate();
    texto(r, QStringLiteral("DataAtual"), qv::medicine::DataPorExtenso(realizado));
    texto(r, QStringLiteral("DataFuncionario"), kVazio);
    dmArqRelatorioFast->ExecutaRelatorio(pModo);
}

// Prints a clinical report by the name of its template. Apart from the user's name it sets no
// variables, so the content comes from the datasets prepared here.
void ImprimirRelatorioClinico(const QString& pRelatorio, bool bHoje, const QString& pModo)
{
    TdmArqClinico* dm = clinico();
    // Called for its check alone, so that a missing report module is noticed before the datasets
    // are reopened.
    relatorio();
    PrepararImpressaoClinico(bHoje);
    if (!qv::data::TemLinhas(dm->cdsImpExaClinico))
        throw qv::sys::Error(QStringLiteral("Nenhum exame clínico para imprimir."));
    const nc::cdsImpFuncionario f(dm->cdsImpFuncionario);
    if (!carregaModelo(pRelatorio, f.NUCCODIGO()->AsInteger()))
        return;
    texto(relatorio(), QStringLiteral("Usuario"), Sessao.UsuNome);
    // Called for its effect: it leaves the registry module's núcleo dataset on the session's row
    // before the report runs. The returned pointer is not needed.
    nucleoDaSessao();
    dmArqRelatorioFast->ExecutaRelatorio(pModo);
}

namespace qv::medicine {

namespace impressao_aso {

// The report module of one job of a registered routine: the caller's when it
// made one, else one of its own, freed afterwards.
struct ModuloDoTrabalho {
    ModuloDoTrabalho()
    {
        // A module already in place is used and left alone. Only when there is none is one created
        // and published through the global, where relatorio() looks for it.
        if (!dmArqRelatorioFast) {
            proprio = std::make_unique<TdmArqRelatorioFast>();
            dmArqRelatorioFast = proprio.get();
        }
    }
    ~ModuloDoTrabalho()
    {
        // Only a module made here is withdrawn. The global is cleared before the object is freed,
        // so it does not point to a destroyed module.
        if (proprio) {
            dmArqRelatorioFast = nullptr;
            proprio.reset();
        }
    }
    // A copy would have a second destructor acting on the same global, so copying is ruled out.
    ModuloDoTrabalho(const ModuloDoTrabalho&) = delete;
    ModuloDoTrabalho& operator=(const ModuloDoTrabalho&) = delete;
    // Null when the caller's module is in use, which is how the destructor knows to leave that one
    // in place.
    std::unique_ptr<TdmArqRelatorioFast> proprio;
};

// Reads a number that may be missing. Null or text such as "abc" gives padrao, while the text "12"
// gives 12.
int inteiro(const QVariant& v, int padrao)
{
    bool ok = false;
    const int n = v.toInt(&ok);
    return (v.isNull() || !ok) ? padrao : n;
}

} // namespace impressao_aso

using namespace impressao_aso;

// Registers the print routines under their contracts, so that they can be called without linking
// to them. The handlers return true once the routine comes back, and an error thrown inside leaves
// the handler as an exception.
void RegistraImpressaoClinica()
{
    namespace med = qv::contratos::medicina;
    qv::contratos::Registra<med::ImprimirASO>([](med::ImprimirASO& c) {
        ModuloDoTrabalho job;
        ImprimirASO(c.ASO, c.FICHA, c.MARCAS, c.TEMPOEMPRESA, c.PREPARA, c.DATASEXAMES, c.MODO, QString(), c.PAGINAS);
        return true;
    });
    qv::contratos::Registra<med::ImprimirASOGrafica>([](med::ImprimirASOGrafica& c) {
        ModuloDoTrabalho job;
        // A missing type becomes 0, which is outside 1 to 5, so the form prints with no type
        // ticked.
        ImprimirASOGrafica(inteiro(c.FEATIPOEXAME, 0), c.DATASCOMPLEMENTARES, c.DATA.toDateTime(), c.MODO);
        return true;
    });
    qv::contratos::Registra<med::ImprimirASOAgendamento>([](med::ImprimirASOAgendamento& c) {
        // No ModuloDoTrabalho here, since the routine brings its own report object. A missing exam
        // code is passed as -1.
        ImprimirASOAgendamento(inteiro(c.FEACODIGO, -1), c.ASO, c.FICHA, c.EXAMINADOR, c.REGISTRO,
            c.FEATPEXDESC.toString(), inteiro(c.FEATIPOEXAME, 0), c.PDF, c.ARQUIVO);
        return true;
    });
    qv::contratos::Registra<med::PrepararImpressaoClinico>([](med::PrepararImpressaoClinico& c) {
        // Without a report name the call only loads the print copies and prints nothing, so no
        // report module is made for it.
        if (c.RELATORIO.isEmpty()) {
            PrepararImpressaoClinico(c.HOJE);
            return true;
        }
        ModuloDoTrabalho job;
        // Sent to the printer the report goes once per copy asked for.
        const int copias = c.MODO == QLatin1String("D") ? qBound(1, c.COPIAS, 10) : 1;
        // Mode D with 3 copies runs three times; 0 copies are raised to 1 and 25 cut to 10. Each
        // pass prepares the data and loads the template anew, and all share the one module made
        // above.
        for (int i = 0; i < copias; ++i)
            ImprimirRelatorioClinico(c.RELATORIO, c.HOJE, c.MODO);
        return true;
    });
}

} // namespace qv::medicine
