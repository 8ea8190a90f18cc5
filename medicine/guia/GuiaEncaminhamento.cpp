// The referral guides (see GuiaEncaminhamento.h).
#include "medicine/guia/GuiaEncaminhamento.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/contratos/medicina.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/registro/telas.h"
#include "core/remote/proxies.h"
#include "core/report/dmarqrelatoriofast.h"
#include "core/report/relatorio.h"
#include "core/session/sessao.h"
#include "core/util/excecao.h"
#include "medicine/catalog/ArqClinico.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/impressao/ImpressaoAudiometria.h"
#include "medicine/impressao/trabalho.h"
#include "platform/chart/grafico.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/report/report.h"
#include "platform/sys/clock.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"

#include <QHBoxLayout>
#include <QImage>
#include <QScopeGuard>
#include <QSet>
#include <QVBoxLayout>

#include <memory>

namespace ncg = catalogo::ArqCadastroGeral;
namespace ncl = catalogo::ArqClinico;
namespace ncq = catalogo::ArqConsulta;
using qv::data::TClientDataSet;
using qv::data::TField;
using qv::report::Report;

// Named, not anonymous: the module's other files share a unity batch with this one.
namespace guia_encaminhamento {

// Passes the value through Report::quoted, so setVariable receives a quoted literal and not the
// bare text.
void texto(Report* r, const QString& nome, const QString& valor)
{
    r->setVariable(nome, Report::quoted(valor));
}

// "Usuario" and the five exam-kind boxes, the kind's one ticked.
void variaveis(Report* r, int tipoExame)
{
    // The position is what links a box to an exam kind: entry i stands for tipoExame i + 1, so
    // kind 2 puts the X in "Periodico" and a space in the other four. A value outside 1 to 5, such
    // as the 0 that inteiro gives for a null kind, ticks no box. The strings are the variable
    // names handed to the report, so a changed spelling sets a different variable.
    static const char* const caixas[] = {"Adminssional", "Periodico", "Demissional", "Mudanca", "RetornoTrab"};
    texto(r, QStringLiteral("Usuario"), Sessao.UsuNome);
    for (int i = 0; i < 5; ++i)
        texto(r, QLatin1String(caixas[i]), tipoExame == i + 1 ? QStringLiteral("X") : QStringLiteral(" "));
}

// A dataset of the query module, by its typed name.
template <typename T> T consulta()
{
    // A missing module and a dataset the module does not know end in the same exception, so
    // callers use the result without a null check.
    TClientDataSet* ds = dmArqConsulta ? dmArqConsulta->AchaDataSet(T::Nome) : nullptr;
    if (!ds)
        throw qv::sys::Error(QStringLiteral("O conjunto %1 não está disponível.").arg(T::Nome));
    // Wraps the dataset the module returned; nothing is copied. prestador relies on this, since it
    // reads the row that abrePrestadores opened through its own separate call.
    return T(ds);
}

// The provider's location map as a picture for the guide (PNG, decoded from the
// JPEG the register keeps); empty when there is none or it does not decode.
QByteArray mapa(int proCodigo)
{
    // Unlike consulta, each failure here gives an empty array instead of an exception: a guide can
    // do without its map.
    if (!dmArqCadastroGeral)
        return {};
    TClientDataSet* achado = dmArqCadastroGeral->AchaDataSet(ncg::cdsProfissional::Nome);
    if (!achado)
        return {};
    const ncg::cdsProfissional pro(achado);
    // Reopens the register's cdsProfissional on this one provider, so whatever row it held before
    // is gone afterwards.
    qv::data::Reabre(pro,
        {{ncg::cdsProfissional::Param::CLICODIGO, Sessao.CliCodigo},
            {ncg::cdsProfissional::Param::NUCCODIGO, Sessao.NucCodigo}, {ncg::cdsProfissional::Param::TIPOPARAMETRO, 1},
            {ncg::cdsProfissional::Param::PROCODIGO, proCodigo}});
    if (pro->IsEmpty() || pro.PROMAPALOC()->IsNull())
        return {};
    QImage imagem;
    // No format is named, so Qt recognises it from the bytes themselves.
    if (!imagem.loadFromData(pro.PROMAPALOC()->AsBytes()))
        return {};
    return qv::chart::Png(imagem);
}

// Holds copies of the texts, so the values stay usable after the provider and post datasets are
// reopened for the next exam.
struct Prestador {
    QString nome, endereco, bairro, cidade;
};

// The provider's fields, or its attendance post's when the record names one
// (cdsPesqProPAtendimento reopened on it).
Prestador prestador(ncl::cdsExaEmpGuia guia, int posto)
{
    // Expects guia to stand already on the provider's row; both branches of
    // ImprimirGuiaEncaminhamento locate it first.
    Prestador p{guia.PRONOME()->AsString(), guia.PROENDERECO()->AsString(), guia.PROBAIRRO()->AsString(),
        guia.PROCIDADE()->AsString()};
    if (posto < 1)
        return p;
    // Reads the post without opening it, so abrePrestadores must have run with the same posto
    // before. If the post was not found, the provider's own name and address stand.
    const auto pat = consulta<ncq::cdsPesqProPAtendimento>();
    if (!pat->Active() || pat->IsEmpty())
        return p;
    // The post joins the name: provider "Lab" at post "Centro" becomes "Lab - Centro". As the name
    // is also the key for merging exams, two posts of one provider get separate guides.
    p.nome += QStringLiteral(" - ") + pat.PATNOME()->AsString();
    p.endereco = pat.PATENDERECO()->AsString();
    p.bairro = pat.PATBAIRRO()->AsString();
    p.cidade = pat.PATCIDADE()->AsString();
    return p;
}

// Opens the company's providers for the exam and, for a post, the post.
void abrePrestadores(TdmArqClinico* dm, int empresa, const QVariant& exame, int proCodigo, int posto)
{
    qv::data::Reabre(dm->cdsExaEmpGuia,
        {{ncl::cdsExaEmpGuia::Param::EMPCODIGO, empresa}, {ncl::cdsExaEmpGuia::Param::EXACODIGO, exame}});
    // Without a post the dataset keeps whatever it held; prestador does not look at it in that
    // case.
    if (posto > 0)
        qv::data::Reabre(consulta<ncq::cdsPesqProPAtendimento>(),
            {{ncq::cdsPesqProPAtendimento::Param::PROCODIGO, proCodigo},
                {ncq::cdsPesqProPAtendimento::Param::PATCODIGO, posto}, {ncq::cdsPesqProPAtendimento::Param::TP, 1}});
}

// A new guide row with the employee's and the provider's fields.
void novaGuia(ncl::cdsExameComplementarImp imp, ncl::cdsFuncionario fun, const Prestador& p, int proCodigo,
    const QString& tipo, const QString& exame, const QVariant& dia, const QString& senha)
{
    // From here to Post the new row is pending, and the fields are set on that row. fun must stand
    // on the employee, whose data is copied in.
    imp->Append();
    imp.TIPOEXAME()->SetAsString(tipo);
    imp.EXAME()->SetAsString(exame);
    imp.DATA()->SetValue(dia);
    imp.FUNNOME()->SetValue(fun.FUNNOME()->Value());
    imp.EMPRAZAOSOCIAL()->SetValue(fun.EMPRAZAOSOCIAL()->Value());
    imp.FUNRG()->SetValue(fun.FUNRG()->Value());
    imp.FUNCPF()->SetValue(fun.FUNCPF()->Value());
    imp.FCONOME()->SetValue(fun.FCONOME()->Value());
    imp.SETNOME()->SetValue(fun.SETNOME()->Value());
    imp.FUNNASCIMENTO()->SetValue(fun.FUNNASCIMENTO()->Value());
    // Takes the descriptive field FUNDESCSEXO, not a field of the same name as the target.
    imp.FUNSEXO()->SetValue(fun.FUNDESCSEXO()->Value());
    imp.PRONOME()->SetAsString(p.nome);
    imp.PROENDERECO()->SetAsString(p.endereco);
    imp.PROBAIRRO()->SetAsString(p.bairro);
    imp.PROCIDADE()->SetAsString(p.cidade);
    imp.ATESENHACODIGO()->SetAsString(senha);
    const QByteArray figura = mapa(proCodigo);
    // With no map the field is left unset.
    if (!figura.isEmpty())
        imp.MAPA()->SetAsBytes(figura);
    imp->Post();
}

// Reads null as 0, which the callers treat as no post, no provider or no exam kind.
int inteiro(const TField* f)
{
    return f->IsNull() ? 0 : f->AsInteger();
}

// The exam's name with its preparation text in parentheses, when it has one.
QString comPreparo(ncl::cdsExaComplementar exa)
{
    // For example "Glicemia" with the preparation "jejum" gives "Glicemia(jejum)". A preparation
    // of blanks only is ignored; otherwise its text goes in untrimmed.
    QString t = exa.EXANOMECOMERCIAL()->AsString();
    const QString preparo = exa.EXAPREPARO()->AsString();
    if (!preparo.trimmed().isEmpty())
        t += QStringLiteral("(") + preparo + QStringLiteral(")");
    return t;
}

} // namespace guia_encaminhamento

namespace ge = guia_encaminhamento;

// Builds one row per guide in cdsExameComplementarImp and then runs the report over them. pCodigos
// holds FEACODIGO values, looked up among the complementary exams or, with bClinico, among the
// clinical ones. Exams that share a provider name are merged into one guide in the first case
// only. Both exam datasets must already be open on the wanted records, since they are walked here
// but not opened.
void ImprimirGuiaEncaminhamento(
    bool bLimpa, const QStringList& pCodigos, bool bClinico, bool bPergunta, bool bPDF, const QString& pArquivo)
{
    if (!dmArqClinico)
        throw qv::sys::Error(QStringLiteral("O módulo clínico não está disponível."));
    TdmArqClinico* dm = dmArqClinico;
    const ncl::cdsExameComplementarImp imp(dm->cdsExameComplementarImp);
    if (!imp->Active())
        imp->CreateDataSet();
    // Without bLimpa, rows from an earlier call stay and are printed together with the new ones,
    // and a complementary exam may be merged into one of them.
    if (bLimpa)
        imp->EmptyDataSet();

    const ncl::cdsFuncionario fun(dm->cdsFuncionario);
    if (!fun->Active() || fun->IsEmpty())
        throw qv::sys::Error(QStringLiteral("Nenhum funcionário aberto para imprimir a guia."));
    // The code is saved before the reopening, which replaces the row it comes from.
    const QVariant funcionario = fun.FUNCODIGO()->Value();
    qv::data::Reabre(fun,
        {{ncl::cdsFuncionario::Param::FUNCODIGO, funcionario},
            {ncl::cdsFuncionario::Param::FEADATA, QDateTime(qv::sys::Clock::today(), QTime(0, 0))}});
    if (fun->IsEmpty())
        throw qv::sys::Error(QStringLiteral("O funcionário da guia não foi encontrado."));
    const int empresa = fun.EMPCODIGO()->AsInteger();
    const QSet<QString> codigos(pCodigos.begin(), pCodigos.end());

    qv::medicine::TrabalhoRelatorio modulo;
    Report* r = modulo.Relatorio();
    // Loaded before the exams are walked, because variaveis sets its values on this report while
    // the rows are being built.
    if (!modulo.Carrega(QStringLiteral("GuiaEncaminhamento.fr3")))
        return;

    if (!bClinico) {
        const ncl::cdsExaComplementar exa(dm->cdsExaComplementar);
        exa->DisableControls();
        // The guard turns the controls back on also when the dialog below returns from the middle
        // of the loop or a call throws.
        const auto volta = qScopeGuard([exa] { exa->EnableControls(); });
        for (exa->First(); !exa->Eof(); exa->Next()) {
            if (!codigos.contains(exa.FEACODIGO()->AsString()))
                continue;
            const int proCodigo = ge::inteiro(exa.PROCODIGO());
            const int posto = ge::inteiro(exa.PROPATCODIGO());
            ge::abrePrestadores(dm, empresa, exa.EXACODIGO()->Value(), proCodigo, posto);
            // The question concerns only exams with EXAATETIPO 2. Cancelling, or choosing the
            // blank audiometry, ends the whole call and not just this exam: no guide is printed,
            // even for exams already gathered.
            if (bPergunta && ge::inteiro(exa.EXAATETIPO()) == 2) {
                TfrmVizualizaAudioeGuia escolha;
                if (escolha.ShowModal() != qv::ui::mrOk)
                    return;
                if (!escolha.bGuia) {
                    const TField* feito = exa.FEADTREALIZADO();
                    // An exam not yet carried out passes a null QDate.
                    ImprimirAudiometriaBranco(false, feito->IsNull() ? QDate() : feito->AsDateTime().date());
                    return;
                }
            }
            const ncl::cdsExaEmpGuia guia(dm->cdsExaEmpGuia);
            // Only providers listed for this company and exam get a guide; others are skipped
            // silently.
            if (!guia->Locate(ncl::cdsExaEmpGuia::Campo::PROCODIGO, proCodigo))
                continue;
            const ge::Prestador p = ge::prestador(guia, posto);
            // One guide per provider name: a second exam is added to the text, as in "Hemograma,
            // Glicemia(jejum)". The row keeps the exam type, date and access code of its first
            // exam.
            if (imp->Locate(ncl::cdsExameComplementarImp::Campo::PRONOME, p.nome)) {
                imp->Edit();
                imp.EXAME()->SetAsString(imp.EXAME()->AsString() + QStringLiteral(", ") + ge::comPreparo(exa));
                imp->Post();
                continue;
            }
            ge::variaveis(r, ge::inteiro(exa.FEATIPOEXAME()));
            ge::novaGuia(imp, fun, p, proCodigo, exa.FEATPEXDESC()->AsString(), ge::comPreparo(exa),
                exa.FEADTENCAMINHADO()->Value(), exa.ATESENHACODIGO()->AsString());
        }
    } else {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // The clinical exam's code is asked of the server once for the current NucCodigo and
        // serves for each row, to find the providers allowed for it.
        const int exameClinico = proxy.getCodigoClinico(Sessao.NucCodigo);
        const ncl::cdsExaClinico exa(dm->cdsExaClinico);
        exa->DisableControls();
        const auto volta = qScopeGuard([exa] { exa->EnableControls(); });
        for (exa->First(); !exa->Eof(); exa->Next()) {
            if (!codigos.contains(exa.FEACODIGO()->AsString()))
                continue;
            const int proCodigo = ge::inteiro(exa.PROCODIGO());
            const int posto = ge::inteiro(exa.PROPATCODIGO());
            ge::abrePrestadores(dm, empresa, exameClinico, proCodigo, posto);
            // A physician the company may not use for its clinical exam gets no guide.
            const ncl::cdsExaEmpGuia guia(dm->cdsExaEmpGuia);
            if (!guia->Locate(ncl::cdsExaEmpGuia::Campo::PROCODIGO, proCodigo))
                continue;
            ge::variaveis(r, ge::inteiro(exa.FEATIPOEXAME()));
            // Each clinical record gets its own row, with no merging by provider, the fixed text
            // "Clinico" and the date from FEADATAREALIZADO.
            ge::novaGuia(imp, fun, ge::prestador(guia, posto), proCodigo, exa.FEATPEXDESC()->AsString(),
                QStringLiteral("Clinico"), exa.FEADATAREALIZADO()->Value(), exa.ATESENHACODIGO()->AsString());
        }
    }

    // Reached when no chosen exam led to a guide and no earlier rows were kept; the report is not
    // run then.
    if (imp->IsEmpty())
        return;
    imp->First();
    r->registerDataSet(QStringLiteral("dsGuia"), imp);
    // The file path is passed on only for PDF; otherwise pArquivo is ignored.
    modulo->ExecutaRelatorio(bPDF ? QStringLiteral("P") : QStringLiteral("V"), bPDF ? pArquivo : QString());
}

// --- TfrmVizualizaAudioeGuia ------------------------------------------------------

TfrmVizualizaAudioeGuia::TfrmVizualizaAudioeGuia(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmVizualizaAudioeGuia"));
    SetCaption(QStringLiteral("Visualização"));
    auto* v = new QVBoxLayout(this);
    rgVisualizar = new qv::ui::TRadioGroup(QStringLiteral("Visualizar"), this);
    rgVisualizar->setObjectName(QStringLiteral("rgVisualizar"));
    rgVisualizar->SetItems({QStringLiteral("Guia"), QStringLiteral("Audiometria em Branco")});
    // Starts on the blank audiometry, so confirming without a choice leaves bGuia false.
    // btnImprimirClick depends on the guide being item 0.
    rgVisualizar->SetItemIndex(1);
    v->addWidget(rgVisualizar);
    auto* h = new QHBoxLayout;
    btnImprimir = new qv::ui::TcxButton(QStringLiteral("Imprimir"), this);
    btnImprimir->setObjectName(QStringLiteral("btnImprimir"));
    btnCancelar = new qv::ui::TcxButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    h->addStretch();
    h->addWidget(btnImprimir);
    h->addWidget(btnCancelar);
    v->addLayout(h);
    connect(btnImprimir, &QPushButton::clicked, this, [this] { btnImprimirClick(); });
    connect(btnCancelar, &QPushButton::clicked, this, [this] { SetModalResult(qv::ui::mrCancel); });
    // Always enabled: no access rule guards them.
    for (auto* b : findChildren<qv::ui::TcxButton*>())
        qv::ui::SetTag(b, 1);
}

// Stores the choice in bGuia before closing with mrOk; the caller reads it after ShowModal, and
// only for that result.
void TfrmVizualizaAudioeGuia::btnImprimirClick()
{
    bGuia = rgVisualizar->ItemIndex() == 0;
    SetModalResult(qv::ui::mrOk);
}

namespace qv::medicine {

// Lets other modules print guides through the contract, without calling the function directly.
// ORIGEM 1 selects the clinical exams and any other value the complementary ones; an absent
// ARQUIVO becomes an empty path. The handler answers true also when nothing was printed, while
// errors leave it as exceptions.
void RegistraGuiaEncaminhamento()
{
    namespace med = qv::contratos::medicina;
    qv::contratos::Registra<med::ImprimirGuiaEncaminhamento>([](med::ImprimirGuiaEncaminhamento& g) {
        ImprimirGuiaEncaminhamento(g.LIMPA, g.CODIGOS, g.ORIGEM == 1, g.PERGUNTA, g.PDF, g.ARQUIVO.value_or(QString()));
        return true;
    });
}

} // namespace qv::medicine
