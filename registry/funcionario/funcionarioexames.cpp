// The lower tabs of the employee register: clinical and complementary exams,
// work-accident reports, absences, sick notes, attendances and files. The tabs
// apply the register's rules (company restrictions, the billing check, who may
// delete an exam, which form opens for which kind of exam) and leave the editing
// to the forms and routines of occupational medicine, reached by name.
#include "registry/funcionario/funcionarioexames.h"
#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/catalog/ArqMain.h"
#include "medicine/catalog/ArqClinico.h"

#include "core/arquivos/armazenamento.h"
#include "core/arquivos/relacionaarquivoaws.h"
#include "core/contratos/medicina.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/datamodules/modulodados.h"
#include "core/forms/abalista.h"
#include "core/forms/acesso.h"
#include "core/registro/telas.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/arquivos.h"
#include "core/util/assinatura.h"
#include "core/util/cursor.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/io/zip.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/vcl.h"
#include "registry/funcionario/clinico.h"
#include "registry/funcionario/contexto.h"
#include "registry/profissional/comum.h"

#include <QDate>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

#include <memory>

using qv::data::TClientDataSet;
using qv::registry::Clinico;
using qv::registry::CopiaCampos;
using qv::registry::MostraTela;
using qv::registry::Reabre;
using qv::registry::TelaDisponivel;
using qv::registry::TemLinha;
using qv::registry::ValorCampo;
using qv::ui::mrCancel;
using qv::ui::mrOk;
namespace consultaExames = catalogo::ArqConsulta;
namespace cadastroExames = catalogo::ArqCadastroGeral;
namespace clinicoExames = catalogo::ArqClinico;
namespace nmn = catalogo::ArqMain;
namespace medicina = qv::contratos::medicina;

namespace {

// These codes go to each button of the matching tab when it is created. LeAcessoExclusao turns the
// one for complementary exams into a screen code to look up the user's level, and the sick-note
// tab carries its own as a tag.
const int kTelaExaClinico = 5001003;
const int kTelaExaComplementar = 5001004;
const int kTelaCat = 5001005;
const int kTelaAfastamento = 5001006;
const int kTelaAtestado = 5001009;

// The employee row, by its typed names.
clinicoExames::cdsFuncionario Funcionario()
{
    // The row is fetched afresh on each call, so it follows whichever employee is current. Nothing
    // here checks that there is one; the handlers do that with TemLinha first.
    return Clinico<clinicoExames::cdsFuncionario>();
}

// The lower tabs: the button row above the grid, at its left.
TAbaLista::Disposicao listaExames()
{
    TAbaLista::Disposicao d;
    d.botoesADireita = false;
    d.botoesAcima = true;
    return d;
}

// A small square of a legend's colour.
QLabel* legendaExame(QWidget* parent, const QString& texto, const QColor& cor)
{
    auto* q = new QLabel(parent);
    q->setFixedSize(14, 14);
    // A QLabel does not paint the Window colour of its palette unless auto-fill is on; without
    // this the square would stay blank inside its box.
    q->setAutoFillBackground(true);
    QPalette p = q->palette();
    p.setColor(QPalette::Window, cor);
    q->setPalette(p);
    q->setFrameShape(QFrame::Box);
    q->setToolTip(texto);
    return q;
}

// The record stamp of the current row of a list, when it has one.
void mostraAssinaturaExame(TClientDataSet* ds)
{
    // Without a current row nothing is shown. The field is looked up by name, so the employee's
    // ASSINA constant also serves the lists of exams, CATs, absences and sick notes passed in by
    // ligaAssinatura.
    if (TemLinha(ds))
        MostraAssinatura(ds->FieldByName(clinicoExames::cdsFuncionario::Campo::ASSINA)->AsString());
}

// The control is found by its object name. A form that has no child of that name is left as it is,
// without an error, so renaming a control in a form silently ends its locking from here.
void desabilita(QDialog* dlg, const char* nome)
{
    if (QWidget* w = dlg->findChild<QWidget*>(QLatin1String(nome)))
        w->setEnabled(false);
}

// An exam's form with its date control locked when the date is in a billed period.
void mostraExameComDataBloqueada(const QString& form, bool bloqueia, const char* controle)
{
    // The form opens in both cases; only the named date control depends on the flag. The name is
    // kept as a bare pointer in the lambda, so callers pass string literals, which outlive the
    // dialog.
    MostraTela(form, [bloqueia, controle](QDialog* d) {
        if (bloqueia)
            desabilita(d, controle);
    });
}

// Whether occupational medicine offers the contract's routine; when it does not,
// the user is told so.
template <typename C> bool disponivel()
{
    // Callers test this before filling and calling the contract, so a routine that is absent ends
    // the action with one message. Where the absence should pass unnoticed, the code asks
    // qv::contratos::Disponivel directly, as with the password of a new clinical exam.
    if (qv::contratos::Disponivel<C>())
        return true;
    MsgInformacao(qv::core::RecursoIndisponivel(C::Rotina()));
    return false;
}

// Counts an empty string as no value, just like null or an invalid variant. A zero does count: the
// number 0 becomes the text "0", which is not empty, so codes may still need a test of their own.
bool temValor(const QVariant& v)
{
    return v.isValid() && !v.isNull() && !v.toString().isEmpty();
}

// Moves to the detail row (audiometry, visual acuity) recorded on the day the
// exam was done; false when there is none.
bool localizaRealizacaoExame(TClientDataSet* detalhe, const QVariant& realizado)
{
    // An exam not yet done has no realisation date and so can have no matching detail; callers
    // then take the path for a detail that does not exist.
    if (!TemLinha(detalhe) || !temValor(realizado))
        return false;
    // Only the day is compared, so a detail stamped 08:00 matches an exam stamped 17:30 of the
    // same day. The first match wins and the cursor stays on it, which the callers rely on when
    // they edit or delete the detail. After a failed search the cursor is past the last row.
    // FEADATA is looked up by name, so one loop serves both kinds of detail.
    for (detalhe->First(); !detalhe->Eof(); detalhe->Next())
        if (detalhe->FieldByName(clinicoExames::cdsExaAudiometrico::Campo::FEADATA)->Value().toDateTime().date()
            == realizado.toDateTime().date())
            return true;
    return false;
}

// The referral guide of the exams by code; into a PDF file when `arquivo` is given.
void imprimeGuiaExames(const QStringList& codigos, int origem, bool pergunta, const QString& arquivo = {})
{
    // The PDF flag follows from the file name: with a path the guide goes to that file, without
    // one ARQUIVO stays unset. The clinical exam menu passes ORIGEM 1; the complementary tab and
    // the KIT pass 0.
    medicina::ImprimirGuiaEncaminhamento guia;
    guia.CODIGOS = codigos;
    guia.ORIGEM = origem;
    guia.PERGUNTA = pergunta;
    guia.PDF = !arquivo.isEmpty();
    if (!arquivo.isEmpty())
        guia.ARQUIVO = arquivo;
    qv::contratos::Chama(guia);
}

// The CAT or absence routine of occupational medicine over one of the employee's
// records (`chave` its code field, 0 for a new one); true when it changed something.
template <typename C> bool manterRegistroExames(const QVariant& funcionario, bool incluir, const QVariant& codigo)
{
    // The contract type decides at compile time which code field is filled: one that has CATCODIGO
    // gets it, any other must have AFACODIGO or the template does not compile. No dataset is
    // touched here, so callers reload the employee when the result is true.
    C registro;
    registro.FUNCODIGO = funcionario;
    registro.INCLUIR = incluir;
    if constexpr (requires { registro.CATCODIGO; })
        registro.CATCODIGO = codigo;
    else
        registro.AFACODIGO = codigo;
    return qv::contratos::Chama(registro);
}

// The sick-note form over the row `prepara` puts in insert or edit; an error on
// the way is shown with its kind.
void editaAtestadoExames(const std::function<void()>& prepara)
{
    // The form is checked before `prepara` runs. Otherwise a missing form would leave the
    // sick-note dataset in insert or edit with no screen to finish it.
    const QString form = QStringLiteral("TfrmFunAtestadoManut");
    if (!TelaDisponivel(form))
        return;
    // Both steps are inside the try, so an error from Append or Edit is reported in the same way
    // as one from the form.
    try {
        prepara();
        MostraTela(form);
    } catch (const std::exception& e) {
        // Through the reference, typeid gives the actual class of the exception and not
        // std::exception. The text of the name depends on the compiler, so it may look different
        // from one platform to another.
        MensagemErro(QString::fromLatin1(typeid(e).name()) + QStringLiteral(" Erro: ") + QString::fromUtf8(e.what()),
            QStringLiteral("Atenção"));
    }
}

} // namespace

// ---------------------------------------------------------------- the tabs

TFuncionarioExames::TFuncionarioExames(TContextoFuncionario* form, qv::ui::TPageControl* pc)
    : QObject(form->Dono()), pcExames(pc), form_(form)
{
    // The order matters: montaOpcoes hangs its menu on btnImpExaClinico, which montaExames
    // creates. The form's widget is the QObject parent, so this object is destroyed along with the
    // form.
    setObjectName(QStringLiteral("abaExames"));
    montaExames();
    montaOpcoes();
    // Connected once the pages exist, because pcExamesChange recognises the active page by
    // comparing it with tsAtendimentos and tsArquivos.
    connect(pcExames, &qv::ui::TPageControl::OnChange, this,
        [this] { TfrmPadrao::Protegido([this] { pcExamesChange(); }); });
    // The question for the target file is a replaceable function, so gerarKit does not depend on a
    // dialog. An empty answer means that the user cancelled.
    EscolheArquivoKit = [this](const QString& sugerido) {
        return QFileDialog::getSaveFileName(form_->Dono(), QStringLiteral("Selecione o Caminho para Salvar o Arquivo"),
            sugerido, QStringLiteral("Arquivo ZIP (*.zip)"));
    };
}

// Stores the delete permission for both kinds of exam as the base to which RegraExclusao and the
// delete handlers return. For clinical exams it is read from the button itself, so this must run
// after the access rules have set the button and before RegraExclusao changes it for a particular
// row.
void TFuncionarioExames::LeAcessoExclusao()
{
    bAcessoExclusaoCli = btnExcExaClinico->isEnabled();
    // The complementary exams' button may not be built yet: the rule it will get.
    const auto permissao = PermissaoDoNome(QStringLiteral("btnExcExameComplementar"));
    // A support session passes regardless. For other users both lookups must have found something
    // before they are dereferenced, and a missing rule or level counts as no permission.
    const auto nivel = NivelAcesso(qv::ui::ScreenCode(kTelaExaComplementar));
    bAcessoExclusaoComp = SessaoSuporte() || (permissao && nivel && Concede(*nivel, *permissao));
}

// Taken from the open employee and not from the session; it supplies the company for the
// coordinator lookup and for the lists of professionals.
int TFuncionarioExames::empresa() const
{
    return Funcionario().EMPCODIGO()->AsInteger();
}

// The test looks at the núcleo of the employee, not of the exam. With an employee of núcleo 3 and
// a session in núcleo 1 it is true, and both exam delete handlers refuse whatever exam is
// selected.
bool TFuncionarioExames::integracao() const
{
    return Funcionario().NUCCODIGO()->AsInteger() != Sessao.NucCodigo;
}

// Any answer other than "S" counts as billed, so an unexpected answer blocks a deletion. The date
// locks of the exam forms test for "N" instead: an answer that is neither letter blocks deleting
// but leaves the date open.
bool TFuncionarioExames::faturado(const QVariant& data)
{
    return form_->Faturamento(data) != QLatin1String("S");
}

// Creates the pages in the order in which they appear. The clinical list is built at once because
// LeAcessoExclusao and montaOpcoes need its buttons. The other lists with buttons are handed to
// MontaNaPrimeiraVez, so code outside their builders must not count on their buttons and grids
// being there. The last two pages are plain grids, filled by pcExamesChange.
void TFuncionarioExames::montaExames()
{
    using K = clinicoExames::cdsExaClinico::Campo;
    using A = consultaExames::cdsAteFuncionario::Campo;
    using R = nmn::cdsNucArquivos::Campo;
    auto aba = [this](const char* nome, const QString& titulo) {
        auto* t = new qv::ui::TTabSheet(pcExames, titulo);
        t->setObjectName(QLatin1String(nome));
        return t;
    };
    // The click handler keeps the dataset's name and looks the dataset up at each click. The name
    // is held as a bare pointer, so it has to be a string literal.
    auto ligaAssinatura = [this](qv::ui::TcxButton* b, const char* conjunto) {
        TfrmPadrao::LigaBotao(b, this, [conjunto] { mostraAssinaturaExame(Clinico(conjunto)); });
    };
    using F = TFuncionarioExames;

    // Clinical exams.
    tsExaClinico = aba("tsExaClinico", QStringLiteral("Exames Clínicos"));
    {
        // `lista` lives just for this block. The buttons and the grid it makes are kept in members
        // and go on being used after it is gone.
        TAbaLista lista(tsExaClinico, FonteClinico("dsExaClinico"), "grdExaClinico", listaExames());
        btnIncExaClinico = lista.Botao(
            "btnIncExaClinico", QStringLiteral("Novo"), kTelaExaClinico, this, &F::btnIncExaClinicoClick, {}, 0);
        // "Novo" has two ways in: the button's own click starts a full exam, while the attached
        // menu offers the quick ASO.
        pmNovoExaClinico = new QMenu(btnIncExaClinico);
        actASORapido = pmNovoExaClinico->addAction(QStringLiteral("ASO Rápido"));
        btnIncExaClinico->SetDropDownMenu(pmNovoExaClinico);
        btnAltExaClinico = lista.Botao(
            "btnAltExaClinico", QStringLiteral("Editar"), kTelaExaClinico, this, &F::btnAltExaClinicoClick, {}, 2);
        btnExcExaClinico = lista.Botao(
            "btnExcExaClinico", QStringLiteral("Excluir"), kTelaExaClinico, this, &F::btnExcExaClinicoClick, {}, 3);
        // Made without a handler here; montaOpcoes gives it both its menu and its click.
        btnImpExaClinico = lista.NovoBotao("btnImpExaClinico", QStringLiteral("Opções"), kTelaExaClinico);
        grdExaClinico = lista.grade;
    }
    grdExaClinico->AddColumn(K::PRONOME, QStringLiteral("Médico"), 240);
    grdExaClinico->AddColumn(K::FEADATA, QStringLiteral("Data Cadastro"), 110);
    grdExaClinico->AddColumn(K::FEADATAREALIZADO, QStringLiteral("Data Realizado"), 110);
    grdExaClinico->AddColumn(K::FEATPEXDESC, QStringLiteral("Tipo de Exame"), 180);
    TfrmPadrao::LigaAcao(actASORapido, this, &TFuncionarioExames::actASORapidoClick);
    // Whether a row may be deleted can depend on who recorded it, so the delete button is worked
    // out again when the user clicks a row.
    connect(grdExaClinico, &qv::ui::TDBGrid::OnCellClick, this,
        [this](int, int) { TfrmPadrao::Protegido([this] { RegraExclusao(true); }); });

    // Complementary exams.
    tsExaComplementar = aba("tsExaComplementar", QStringLiteral("Exames Complementares"));
    // The builder may run after this method has returned, so it holds a copy of ligaAssinatura.
    // Capturing the local lambda by reference would leave it dangling. The same holds for the
    // three builders below.
    form_->MontaNaPrimeiraVez({tsExaComplementar}, [this, ligaAssinatura] {
        using F = TFuncionarioExames;
        using C = clinicoExames::cdsExaComplementar::Campo;
        {
            TAbaLista lista(tsExaComplementar, FonteClinico("dsExaComplementar"), "grdExaComplementar", listaExames());
            btnIncExaComplementar = lista.Botao("btnIncExaComplementar", QStringLiteral("Novo"), kTelaExaComplementar,
                this, &F::btnIncExaComplementarClick, {}, 0);
            btnExcExameComplementar = lista.Botao("btnExcExameComplementar", QStringLiteral("Excluir"),
                kTelaExaComplementar, this, &F::btnExcExameComplementarClick, {}, 3);
            btnOpeVisuExame = lista.Botao("btnOpeVisuExame", QStringLiteral("Visualizar Detalhes"),
                kTelaExaComplementar, this, &F::btnOpeVisuExameClick);
            btnImpGuia = lista.Botao(
                "btnImpGuia", QStringLiteral("Imprimir"), kTelaExaComplementar, this, &F::btnImpGuiaClick);
            // This button gets no handler from the list; ligaAssinatura connects it further down,
            // once the block has created it.
            btnVisAssinaturaComp
                = lista.NovoBotao("btnVisAssinaturaComp", QStringLiteral("Assinatura"), kTelaExaComplementar);
            grdExaComplementar = lista.grade;
        }
        grdExaComplementar->setToolTip(QStringLiteral("Dê um duplo clique para marcar o exame como realizado"));
        // Several rows may be marked so that btnImpGuiaClick can put them all on one guide.
        // Deleting and viewing details work on the dataset's current row instead, whatever else is
        // marked.
        grdExaComplementar->SetMultiSelect(true);
        grdExaComplementar->AddColumn(C::EXANOMECOMERCIAL, QStringLiteral("Exame"), 240);
        grdExaComplementar->AddColumn(C::FEATPEXDESC, QStringLiteral("Tipo de Exame"), 160);
        grdExaComplementar->AddColumn(C::FEADTENCAMINHADO, QStringLiteral("Data de Cadastro"), 110);
        grdExaComplementar->AddColumn(C::FEADTREALIZADO, QStringLiteral("Data Realizado"), 110);
        grdExaComplementar->AddColumn(C::PRONOME, QStringLiteral("Prestador"), 220);
        // The two marks are independent: a row with FEAREALIZADO 0 and FEARESULTADOENTREGUE 1 gets
        // both the background and the green text. A null FEAREALIZADO reads as 0 and so is
        // coloured as not done.
        grdExaComplementar->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
            // The value in the note beside the colour is in blue, green, red order, so BC CC FF
            // becomes FF, CC, BC for QColor.
            if (g->Valor(row, C::FEAREALIZADO).toInt() == 0)
                fundo = QColor(0xFF, 0xCC, 0xBC); // $BCCCFF
            // The last three bytes of the noted value, 32 7D 2E, are again blue, green and red,
            // which gives 2E, 7D, 32 here.
            if (g->Valor(row, C::FEARESULTADOENTREGUE).toInt() == 1)
                texto = QColor(0x2E, 0x7D, 0x32); // $20327D2E, its colour part
        };
        {
            // The legend repeats the two colours of OnCustomDrawCell as literals; a change to one
            // place has to be made in the other. It is added to the tab's layout after the list.
            auto* leg = new QWidget(tsExaComplementar);
            auto* ll = new QHBoxLayout(leg);
            ll->setContentsMargins(0, 0, 0, 0);
            ll->addWidget(legendaExame(leg, QStringLiteral("Exame não realizado"), QColor(0xFF, 0xCC, 0xBC)));
            ll->addWidget(new QLabel(QStringLiteral("Exame não realizado"), leg));
            ll->addWidget(legendaExame(
                leg, QStringLiteral("Resultado do Exames já recebido do prestador"), QColor(0x2E, 0x7D, 0x32)));
            ll->addWidget(new QLabel(QStringLiteral("Resultado do Exames já recebido do prestador"), leg));
            ll->addStretch(1);
            tsExaComplementar->layout()->addWidget(leg);
        }
        ligaAssinatura(btnVisAssinaturaComp, "cdsExaComplementar");
        connect(grdExaComplementar, &qv::ui::TDBGrid::OnDblClick, this,
            [this] { TfrmPadrao::Protegido([this] { grdExaComplementarDblClick(); }); });
        connect(grdExaComplementar, &qv::ui::TDBGrid::OnCellClick, this,
            [this](int, int) { TfrmPadrao::Protegido([this] { RegraExclusao(false); }); });
        // Keys can change the current row without a mouse click, so the grid's key events go
        // through eventFilter, which applies the same delete rule as OnCellClick.
        grdExaComplementar->installEventFilter(this);
    });

    // CAT.
    tsCat = aba("tsCat", QStringLiteral("CAT"));
    form_->MontaNaPrimeiraVez({tsCat}, [this, ligaAssinatura] {
        using F = TFuncionarioExames;
        using C = clinicoExames::cdsFunCat::Campo;
        {
            TAbaLista lista(tsCat, FonteClinico("dsFunCat"), "grdCat", listaExames());
            btnIncCat = lista.Botao("btnIncCat", QStringLiteral("Novo"), kTelaCat, this, &F::btnIncCatClick, {}, 0);
            btnAltCat = lista.Botao("btnAltCat", QStringLiteral("Editar"), kTelaCat, this, &F::btnAltCatClick, {}, 2);
            btnExcCat = lista.Botao("btnExcCat", QStringLiteral("Excluir"), kTelaCat, this, &F::btnExcCatClick, {}, 3);
            btnVisAssinaturaCAT = lista.NovoBotao("btnVisAssinaturaCAT", QStringLiteral("Assinatura"), kTelaCat);
            grdCat = lista.grade;
        }
        grdCat->AddColumn(C::CATNUMERO, QStringLiteral("Número"), 140);
        grdCat->AddColumn(C::CATDATA, QStringLiteral("Data"), 110);
        grdCat->AddColumn(C::CATDESCRICAO, QStringLiteral("Descrição"), 500);
        // The handler finds the dataset by this name at click time, so the name must be the one
        // the clinical data module knows.
        ligaAssinatura(btnVisAssinaturaCAT, "cdsFunCat");
    });

    // Absences.
    tsAfastamento = aba("tsAfastamento", QStringLiteral("Afastamento"));
    form_->MontaNaPrimeiraVez({tsAfastamento}, [this, ligaAssinatura] {
        using F = TFuncionarioExames;
        using C = clinicoExames::cdsFunAfastamento::Campo;
        {
            TAbaLista lista(tsAfastamento, FonteClinico("dsFunAfastamento"), "grdAfastamento", listaExames());
            btnIncAfastamento = lista.Botao(
                "btnIncAfastamento", QStringLiteral("Novo"), kTelaAfastamento, this, &F::btnIncAfastamentoClick, {}, 0);
            btnAltAfastamento = lista.Botao("btnAltAfastamento", QStringLiteral("Editar"), kTelaAfastamento, this,
                &F::btnAltAfastamentoClick, {}, 2);
            btnExcAfastamento = lista.Botao("btnExcAfastamento", QStringLiteral("Excluir"), kTelaAfastamento, this,
                &F::btnExcAfastamentoClick, {}, 3);
            btnVisAfastamento = lista.NovoBotao("btnVisAfastamento", QStringLiteral("Assinatura"), kTelaAfastamento);
            grdAfastamento = lista.grade;
        }
        grdAfastamento->AddColumn(C::MOADESCRICAO, QStringLiteral("Motivo"), 420);
        grdAfastamento->AddColumn(C::AFADATAINI, QStringLiteral("Data Inicial"), 110);
        grdAfastamento->AddColumn(C::AFADATAFIM, QStringLiteral("Data Final"), 110);
        ligaAssinatura(btnVisAfastamento, "cdsFunAfastamento");
    });

    // Sick notes: the tab shows only with the view permission of its code.
    tsAtestado = new qv::ui::TcxTabSheet(pcExames, QStringLiteral("Atestados"));
    tsAtestado->setObjectName(QStringLiteral("tsAtestado"));
    tsAtestado->SetTag(kTelaAtestado);
    form_->MontaNaPrimeiraVez({tsAtestado}, [this, ligaAssinatura] {
        using F = TFuncionarioExames;
        using C = clinicoExames::cdsFunAtestado::Campo;
        {
            TAbaLista lista(tsAtestado, FonteClinico("dsFunAtestado"), "grdAtestado", listaExames());
            btnIncAtestado = lista.Botao(
                "btnIncAtestado", QStringLiteral("Novo"), kTelaAtestado, this, &F::btnIncAtestadoClick, {}, 0);
            btnAltAtestado = lista.Botao(
                "btnAltAtestado", QStringLiteral("Editar"), kTelaAtestado, this, &F::btnAltAtestadoClick, {}, 2);
            btnExcAtestado = lista.Botao(
                "btnExcAtestado", QStringLiteral("Excluir"), kTelaAtestado, this, &F::btnExcAtestadoClick, {}, 3);
            btnOpeAtestado = lista.NovoBotao("btnOpeAtestado", QStringLiteral("Assinatura"), kTelaAtestado);
            grdAtestado = lista.grade;
        }
        grdAtestado->AddColumn(C::ATSCID, QStringLiteral("CID"), 90);
        grdAtestado->AddColumn(C::ATSMEDICO, QStringLiteral("Médico"), 260);
        grdAtestado->AddColumn(C::ATSCRM, QStringLiteral("CRM"), 100);
        grdAtestado->AddColumn(C::ATSDATA, QStringLiteral("Data"), 110);
        ligaAssinatura(btnOpeAtestado, "cdsFunAtestado");
    });

    // Attendances and files: lists only.
    tsAtendimentos = aba("tsAtendimentos", QStringLiteral("Atendimentos"));
    // Giving the tab as parent installs the layout on it and hands over ownership. The later
    // tsAtendimentos->layout() would be null without this line.
    new QVBoxLayout(tsAtendimentos);
    grdAtendimentos = new qv::ui::TDBGrid(tsAtendimentos);
    grdAtendimentos->setObjectName(QStringLiteral("grdAtendimentos"));
    {
        auto* s = new qv::data::TDataSource(this);
        // The grid is bound to the dataset while the form is being built, but its rows are fetched
        // by pcExamesChange when the page is opened.
        s->SetDataSet(dmArqConsulta->DataSet(QStringLiteral("cdsAteFuncionario")));
        grdAtendimentos->SetDataSource(s);
    }
    grdAtendimentos->AddColumn(A::ATEDATA, QStringLiteral("Data do Atendimento"), 160);
    grdAtendimentos->AddColumn(A::ATEHORA, QStringLiteral("Hora do Atendimento"), 160);
    tsAtendimentos->layout()->addWidget(grdAtendimentos);
    tsArquivos = aba("tsArquivos", QStringLiteral("Arquivos"));
    new QVBoxLayout(tsArquivos);
    grdArquivos = new qv::ui::TDBGrid(tsArquivos);
    grdArquivos->setObjectName(QStringLiteral("grdArquivos"));
    {
        auto* s = new qv::data::TDataSource(this);
        // This dataset belongs to the main data module and is not private to this tab. Its content
        // is whatever was last opened in it, which is why pcExamesChange reopens it for the
        // employee.
        s->SetDataSet(dmArqMain->cdsNucArquivos);
        grdArquivos->SetDataSource(s);
    }
    grdArquivos->AddColumn(R::ARQDESCRICAO, QStringLiteral("Arquivo"), 500);
    tsArquivos->layout()->addWidget(grdArquivos);
    connect(grdArquivos, &qv::ui::TDBGrid::OnDblClick, this,
        [this] { TfrmPadrao::Protegido([this] { grdArquivosDblClick(); }); });
}

// Builds the "Opções" menu of the clinical exams. It needs btnImpExaClinico, so it runs after
// montaExames.
void TFuncionarioExames::montaOpcoes()
{
    pmOpcoes = new QMenu(btnImpExaClinico);
    pmOpcoes->setObjectName(QStringLiteral("pmOpcoes"));
    // Each entry passes its own caption to OpcaoClinico, which chooses the action by comparing
    // texts. A caption changed here must be changed there too, or the entry does nothing.
    auto item = [this](QMenu* m, const QString& texto) {
        QAction* a = m->addAction(texto);
        TfrmPadrao::LigaAcao(a, this, [this, texto] { OpcaoClinico(texto); });
    };
    item(pmOpcoes, QStringLiteral("Imprimir ASO"));
    // The parent entry only opens the submenu. Its two items reach OpcaoClinico with their own
    // captions, not with this one.
    QMenu* grafica = pmOpcoes->addMenu(QStringLiteral("Imprimir ASO Gráfica"));
    item(grafica, QStringLiteral("Com Data de Exames Complementares"));
    item(grafica, QStringLiteral("Sem Data de Exames Complementares"));
    item(pmOpcoes, QStringLiteral("Imprimir Encaminhamento"));
    item(pmOpcoes, QStringLiteral("Imprimir Ficha Clínica"));
    item(pmOpcoes, QStringLiteral("Imprimir Guia de Encaminhamento"));
    item(pmOpcoes, QStringLiteral("Imprimir Receituário"));
    pmOpcoes->addSeparator();
    item(pmOpcoes, QStringLiteral("Gerar KIT para Atendimento em parceiro"));
    item(pmOpcoes, QStringLiteral("Visualizar Anexos"));
    item(pmOpcoes, QStringLiteral("Visualizar Assinatura"));
    btnImpExaClinico->SetDropDownMenu(pmOpcoes);
    // The button has no action of its own, so a click on its face opens the same menu as its
    // arrow.
    connect(btnImpExaClinico, &QPushButton::clicked, this, [this] { qv::ui::AbreMenuBotao(btnImpExaClinico); });
}

bool TFuncionarioExames::eventFilter(QObject* o, QEvent* e)
{
    // The release is used and not the press, because by then the grid has handled the key and the
    // current row is the new one. The event is passed on to the base class, so the grid still
    // receives it.
    if (o == grdExaComplementar && e->type() == QEvent::KeyRelease)
        TfrmPadrao::Protegido([this] { RegraExclusao(false); });
    return QObject::eventFilter(o, e);
}

// Loads the two read-only lists when their page becomes active, and again on each return to it.
// For the other pages nothing is fetched here, and without an employee the lists keep what they
// had.
void TFuncionarioExames::pcExamesChange()
{
    if (!TemLinha(Funcionario()))
        return;
    const int codigo = Funcionario().FUNCODIGO()->AsInteger();
    if (pcExames->ActivePage() == tsAtendimentos) {
        Reabre(consultaExames::cdsAteFuncionario::De(dmArqConsulta),
            {{consultaExames::cdsAteFuncionario::Param::FUNCODIGO, codigo}});
    } else if (pcExames->ActivePage() == tsArquivos) {
        using P = nmn::cdsNucArquivos::Param;
        // The files are found by table name and employee code within the session's client and
        // núcleo. grdArquivosDblClick describes the chosen file with the same table and key, so
        // the two must stay in step.
        Reabre(dmArqMain->cdsNucArquivos,
            {{P::NUCCODIGO, Sessao.NucCodigo}, {P::CLICODIGO, Sessao.CliCodigo},
                {P::ARQTABELA, QStringLiteral("ADMFUNCIONARIO")}, {P::CHAVE1, codigo}, {P::ARQLOCALIZADOR, QString()},
                {P::TP, 2}});
    }
}

void TFuncionarioExames::grdArquivosDblClick()
{
    // Both rows are needed: the list gives the file's identifier and name, the employee gives the
    // key under which it was attached.
    const catalogo::ArqMain::cdsNucArquivos arquivos(dmArqMain->cdsNucArquivos);
    if (!TemLinha(arquivos) || !TemLinha(Funcionario()))
        return;
    TArquivo a;
    a.SetGuid(arquivos.ARQGUID()->AsString());
    a.SetArqNome(arquivos.ARQNOME()->AsString());
    a.SetCliCodigo(Sessao.CliCodigo);
    a.SetNucCodigo(Sessao.NucCodigo);
    a.SetChave1(Funcionario().FUNCODIGO()->AsInteger());
    a.SetTabela(QStringLiteral("ADMFUNCIONARIO"));
    // The system's temporary folder (TEMP on Windows, TMPDIR or /tmp elsewhere), never "/".
    a.SetArqDir(QDir::toNativeSeparators(QDir::tempPath() + QLatin1Char('/')));
    QString texto;
    // The storage bucket comes from the environment and is read at each opening. When the viewer
    // reports failure, the message shown is the text it left in `texto`.
    if (!VisualizarArquivo(qEnvironmentVariable("QUILVANE_BUCKET_ARQUIVOS_EMPRESAS"), a, true, texto))
        MensagemErro(texto, QStringLiteral("Atenção"));
}

// ---------------------------------------------------------------- who may delete

bool TFuncionarioExames::PodeExcluirPelaAssinatura(const QString& assina, const QVariant& validacao, int usuario)
{
    // The -1 values are placeholders until LeAssinatura fills them. A stamp that cannot be read
    // gives no right to delete.
    int usuarioAssinatura = -1, revisao = -1;
    if (!LeAssinatura(assina, usuarioAssinatura, revisao))
        return false;
    // For user 12, a stamp of user 12 with revision 0 and VALIDACAO 1 gives true. Revision 1,
    // another user, or a null VALIDACAO, which reads as 0, gives false.
    return revisao == 0 && usuarioAssinatura == usuario && validacao.toInt() == 1;
}

// Sets the delete button of one exam list for its current row. It combines the general permission
// read by LeAcessoExclusao with the record stamp of the row; the delete handlers put the button
// back to the general permission afterwards.
void TFuncionarioExames::RegraExclusao(bool clinico)
{
    qv::ui::TcxButton* botao = clinico ? btnExcExaClinico : btnExcExameComplementar;
    const bool permissao = clinico ? bAcessoExclusaoCli : bAcessoExclusaoComp;
    // A user with the permission and an enabled button needs no look at the row. In the other
    // cases the decision falls to the row or, if the list is empty, to the permission.
    if (botao->isEnabled() && permissao)
        return;
    using Exame = clinicoExames::cdsExaClinico;
    // Both exam lists are read through the clinical exam's field names, which works because ASSINA
    // and VALIDACAO are looked up by name in either dataset.
    TClientDataSet* exames = Clinico(clinico ? Exame::Nome.data() : clinicoExames::cdsExaComplementar::Nome.data());
    if (!TemLinha(exames)) {
        botao->setEnabled(permissao);
        return;
    }
    botao->setEnabled(PodeExcluirPelaAssinatura(exames->FieldByName(Exame::Campo::ASSINA)->AsString(),
        exames->FieldByName(Exame::Campo::VALIDACAO)->Value(), Sessao.UsuCodigo));
}

// ---------------------------------------------------------------- clinical exams

void TFuncionarioExames::btnIncExaClinicoClick(QObject*)
{
    // Prepares a new clinical exam in the dataset and then opens the form on it. The row is
    // neither posted nor cancelled here; that is left to what follows in the form.
    if (!TemLinha(Funcionario()))
        return;
    // A null flag reads as 0 and does not block. Complementary exams test this flag too, along
    // with one of their own.
    if (Funcionario().EMPBLOQGERAL()->Value().toInt() == 1) {
        MensagemErro(QStringLiteral("Empresa com Restrição no Cadastro!"), QStringLiteral("Atenção"));
        return;
    }
    // The form has to be there before Append; returning after it would leave a half-filled row in
    // insert.
    const QString form = QStringLiteral("TfrmFunExaClinicoSelMedico");
    if (!TelaDisponivel(form))
        return;
    const auto exames = Clinico<clinicoExames::cdsExaClinico>();
    exames->Append();
    // Code 0 goes with a record that has not been stored yet, as in the other inserts of these
    // tabs.
    exames.FEACODIGO()->SetAsInteger(0);
    using H = clinicoExames::cdsExaClinico::Campo;
    // These fields start at 0 instead of null, so an item the user does not touch is stored as 0.
    for (const QLatin1String h : {H::FEADISPNEIA, H::FEADORCOLUNAVERT, H::FEAGASTRALGIA, H::FEAAFPDM, H::FEAAFPHAS,
             H::FEAAFPAVC, H::FEAAFPIAM, H::FEAAFMDM, H::FEAAFMHAS, H::FEAAFMAVC, H::FEAAFMIAM})
        exames->FieldByName(h)->SetAsInteger(0);
    // The password is optional: when the routine is missing or returns false, the field stays
    // unset and the exam goes on without a message.
    medicina::GerarSenhaCodigo senha;
    senha.TABELA = QStringLiteral("ADMFUNEXAMECLINICO");
    if (qv::contratos::Disponivel<medicina::GerarSenhaCodigo>() && qv::contratos::Chama(senha))
        exames.ATESENHACODIGO()->SetAsString(senha.SENHA);
    {
        // Code 0 and an empty name are what the exam receives unless the server call fills them
        // in. The proxy is confined to this block, so it is released before the form opens.
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        int proCodigo = 0;
        QString proNome;
        proxy.MedicoCoordenador(
            empresa(), Sessao.NucCodigo, Funcionario().FUNCODIGO()->Value().toInt(), proCodigo, proNome);
        exames.FEAMEDICOCOORDENADOR()->SetAsString(proNome);
        exames.PROCODIGOMEDCOORDENADOR()->SetAsInteger(proCodigo);
    }
    // The user's own professional of the núcleo, when the company has him.
    int proUsuario = 0;
    // The field is searched with FindField and checked for null, so a dataset without PROCODIGO
    // simply leaves proUsuario at 0 and the exam without a suggested professional.
    if (const nmn::cdsUsuNucleo un(dmArqMain->AchaDataSet(QStringLiteral("cdsUsuNucleo"))); TemLinha(un))
        if (qv::data::TField* f = un->FindField(nmn::cdsUsuNucleo::Campo::PROCODIGO))
            proUsuario = f->AsInteger();
    if (proUsuario > 0) {
        const auto pro = consultaExames::cdsEmpProfissional::De(dmArqConsulta);
        Reabre(pro, {{consultaExames::cdsEmpProfissional::Param::EMPCODIGO, empresa()}});
        // The company's list is reduced to the user's own code; if a row remains, he works for
        // this company and his data are copied as the examiner. For code 7 the filter reads
        // PROCODIGO=7.
        pro->SetFilter(QStringLiteral("PROCODIGO=") + QString::number(proUsuario));
        pro->SetFiltered(true);
        if (!pro->IsEmpty())
            CopiaCampos(exames, pro, {H::PROCODIGO, H::PRONOME, H::PROREGISTRO});
        // The dataset belongs to a shared data module, so the filter is switched off again;
        // otherwise later users of the list would see this one professional at most.
        pro->SetFiltered(false);
    }
    MostraTela(form);
}

void TFuncionarioExames::actASORapidoClick()
{
    if (!TemLinha(Funcionario()))
        return;
    // The routine receives just the employee and does the rest itself. The employee is reloaded
    // only if it reports success, so that the new exam shows in the list.
    medicina::EmitirASOAtendimento aso;
    aso.FUNCODIGO = Funcionario().FUNCODIGO()->Value();
    if (qv::contratos::Chama(aso))
        form_->AtualizaFuncionario();
}

void TFuncionarioExames::btnAltExaClinicoClick(QObject*)
{
    const auto exames = Clinico<clinicoExames::cdsExaClinico>();
    if (!TemLinha(exames)) {
        MsgInformacao(QStringLiteral("Não existe Exame Clínico para ser Alterado."));
        return;
    }
    // The same form serves new and existing exams; the state of the dataset, Append there and Edit
    // here, tells them apart. It is checked before Edit for the same reason as in the insert.
    const QString form = QStringLiteral("TfrmFunExaClinicoSelMedico");
    if (!TelaDisponivel(form))
        return;
    exames->Edit();
    const QVariant data = exames.FEADATA()->Value();
    // An exam without a date does not reach the billing check and stays unlocked. With a date, the
    // answer "N" locks the date control while the rest of the form remains usable.
    mostraExameComDataBloqueada(
        form, temValor(data) && form_->Faturamento(data) == QLatin1String("N"), "deDataCadastro");
}

void TFuncionarioExames::btnExcExaClinicoClick(QObject*)
{
    const auto exames = Clinico<clinicoExames::cdsExaClinico>();
    // The button's state is tested again because it carries the result of RegraExclusao for the
    // row.
    if (!btnExcExaClinico->isEnabled() || !TemLinha(exames))
        return;
    if (integracao()) {
        MsgInformacao(QStringLiteral("Não é possível excluir um Exame gerado por integração. Verifique."));
        return;
    }
    // The code is remembered before the billing check and the question, both of which come between
    // the user's choice and the deletion.
    const QVariant codigo = exames.FEACODIGO()->Value();
    if (faturado(exames.FEADATA()->Value())) {
        MensagemErro(
            QStringLiteral("Data do Exame Clínico incompatível com o último faturamento!"), QStringLiteral("Atenção"));
    } else if (MsgConfirma(QStringLiteral("Confirma a exclusão do Exame Clínico?"))) {
        // The server calls may have let the grid move the cursor: back to the exam.
        if (exames->Locate(clinicoExames::cdsExaClinico::Campo::FEACODIGO, codigo))
            exames->Delete();
        // The deletion so far exists in the dataset; this call hands it to the form to be applied
        // together with the employee.
        form_->AplicaFuncionario();
    }
    // The button may have been enabled for the one row just handled. Another row is current now,
    // so it falls back to the general permission until RegraExclusao runs again.
    btnExcExaClinico->setEnabled(bAcessoExclusaoCli);
}

// Runs the menu entry whose caption it receives. Whether an exam is selected is worked out once at
// the top; some entries then tell the user that there is none, others just do nothing.
void TFuncionarioExames::OpcaoClinico(const QString& opcao)
{
    const auto exames = Clinico<clinicoExames::cdsExaClinico>();
    const bool temExame = TemLinha(exames);
    // One routine prints both the ASO and the clinical record, chosen by flags: the ASO entry
    // passes true, false, true, true and the record passes false, true, false, false.
    auto imprimeAso = [&](bool aso, bool ficha, bool marcas, bool tempo) {
        if (!temExame || !disponivel<medicina::ImprimirASO>())
            return;
        medicina::ImprimirASO impressao;
        impressao.ASO = aso;
        impressao.FICHA = ficha;
        impressao.MARCAS = marcas;
        impressao.TEMPOEMPRESA = tempo;
        qv::contratos::Chama(impressao);
    };
    if (opcao == QStringLiteral("Imprimir ASO")) {
        imprimeAso(true, false, true, true);
    } else if (opcao == QStringLiteral("Imprimir Ficha Clínica")) {
        imprimeAso(false, true, false, false);
    } else if (opcao == QStringLiteral("Com Data de Exames Complementares")
        || opcao == QStringLiteral("Sem Data de Exames Complementares")) {
        if (!temExame || !disponivel<medicina::ImprimirASOGrafica>())
            return;
        medicina::ImprimirASOGrafica grafica;
        grafica.FEATIPOEXAME = exames.FEATIPOEXAME()->Value();
        // The choice is read from the caption: the entry that starts with "Com" gives true, the
        // one with "Sem" gives false. Both captions must keep these first words.
        grafica.DATASCOMPLEMENTARES = opcao.startsWith(QStringLiteral("Com"));
        grafica.DATA = exames.FEADATAREALIZADO()->Value();
        qv::contratos::Chama(grafica);
    } else if (opcao == QStringLiteral("Imprimir Encaminhamento") || opcao == QStringLiteral("Imprimir Receituário")) {
        const bool encaminhamento = opcao == QStringLiteral("Imprimir Encaminhamento");
        if (!temExame) {
            MensagemErro(QStringLiteral("Não existe exame cadastrado para imprimir"), QStringLiteral("Atenção"));
            return;
        }
        // The exam itself says whether there is something to print. A null flag reads as 0 and is
        // refused like an explicit 0, with the message that fits the chosen document.
        if ((encaminhamento ? exames.FEAENCESPECIALISTA() : exames.FEARECEITAMED())->Value().toInt() != 1) {
            MensagemErro(encaminhamento ? QStringLiteral("O Exame selecionado não tem encaminhamento")
                                        : QStringLiteral("O Exame selecionado não tem receita prescrita"),
                QStringLiteral("Atenção"));
            return;
        }
        if (!disponivel<medicina::PrepararImpressaoClinico>())
            return;
        // Both documents go through one routine; only the name of the report template differs.
        medicina::PrepararImpressaoClinico relatorio;
        relatorio.RELATORIO = encaminhamento ? QStringLiteral("Encaminhamento.fr3") : QStringLiteral("Receituario.fr3");
        qv::contratos::Chama(relatorio);
    } else if (opcao == QStringLiteral("Imprimir Guia de Encaminhamento")) {
        if (!temExame || !disponivel<medicina::ImprimirGuiaEncaminhamento>())
            return;
        // A single clinical exam goes in as a list of one code, with ORIGEM 1 and no question to
        // the user.
        imprimeGuiaExames(QStringList{exames.FEACODIGO()->Value().toString()}, 1, false);
    } else if (opcao == QStringLiteral("Gerar KIT para Atendimento em parceiro")) {
        if (!temExame) {
            MensagemErro(QStringLiteral("Não existe exame para gerar o KIT"), QStringLiteral("Atenção"));
            return;
        }
        gerarKit();
    } else if (opcao == QStringLiteral("Visualizar Anexos")) {
        if (!temExame) {
            MensagemErro(QStringLiteral("Não existe exame clínico para relacionar Arquivo"), QStringLiteral("Atenção"));
            return;
        }
        // The attachments are filed under the client and núcleo of the employee, which need not be
        // those of the session. The last argument depends on that: 2 when the employee belongs to
        // the session's client, 1 otherwise.
        const int cli = Funcionario().CLICODIGO()->Value().toInt();
        TfrmRelacionaArquivoAWS::RelacionarArquivo(cli, Funcionario().NUCCODIGO()->Value().toInt(),
            QStringLiteral("ADMFUNEXAMECLINICO"), exames.FEACODIGO()->Value().toInt(), 0,
            cli == Sessao.CliCodigo ? 2 : 1);
    } else if (opcao == QStringLiteral("Visualizar Assinatura")) {
        if (temExame)
            MostraAssinatura(exames.ASSINA()->Value().toString());
    }
}

// A file dialog may return a name without the extension. "kit" becomes "kit.zip", "kit.ZIP" is
// kept, and "kit.rar" becomes "kit.rar.zip".
QString TFuncionarioExames::NomeKit(const QString& escolhido)
{
    if (escolhido.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        return escolhido;
    return escolhido + QStringLiteral(".zip");
}

// Collects the ASO and, when there are complementary exams, their referral guide as PDFs in the
// temporary folder, packs them into a ZIP and moves it where the user chooses. It expects a
// current clinical exam, which OpcaoClinico has checked.
void TFuncionarioExames::gerarKit()
{
    if (!disponivel<medicina::ImprimirASOAgendamento>())
        return;
    const auto exames = Clinico<clinicoExames::cdsExaClinico>();
    CursorTela(Qt::WaitCursor);
    // The cursor is restored by the destructor, so each early return below, and an exception too,
    // brings back the arrow.
    struct Restaura {
        ~Restaura() { CursorTela(Qt::ArrowCursor); }
    } restaura;
    QString pasta = PastaTemporaria();
    // The folder may come with or without a final separator, in either style. One is added only
    // when missing, since the file names are appended directly.
    if (!pasta.endsWith(QLatin1Char('/')) && !pasta.endsWith(QLatin1Char('\\')))
        pasta += QLatin1Char('/');
    // The employee's name names the files; path separators in it are not folders.
    QString nome = Funcionario().FUNNOME()->Value().toString();
    // For a name such as "A/B" the files are A_B_ASO.pdf, A_B_GUIA.pdf and A_B.zip.
    nome.replace(QLatin1Char('/'), QLatin1Char('_')).replace(QLatin1Char('\\'), QLatin1Char('_'));
    const QString aso = pasta + nome + QStringLiteral("_ASO.pdf");
    const QString guia = pasta + nome + QStringLiteral("_GUIA.pdf");
    const QString zip = pasta + nome + QStringLiteral(".zip");
    medicina::ImprimirASOAgendamento kit;
    kit.FEACODIGO = exames.FEACODIGO()->Value();
    kit.FEATPEXDESC = exames.FEATPEXDESC()->Value();
    kit.FEATIPOEXAME = exames.FEATIPOEXAME()->Value();
    kit.ARQUIVO = aso;
    qv::contratos::Chama(kit);
    // The complementary exams of this ASO get the referral guide.
    QStringList codigos;
    // If the module has no such dataset the list of codes stays empty, and the KIT is made with
    // the ASO alone.
    if (TClientDataSet* achado = qv::registry::ModuloClinico()->AchaDataSet(QStringLiteral("cdsFunAso"))) {
        const clinicoExames::cdsFunAso funAso(achado);
        using P = clinicoExames::cdsFunAso::Param;
        Reabre(funAso,
            {{P::FUNCODIGO, Funcionario().FUNCODIGO()->Value()}, {P::FEACODIGOCLINICO, exames.FEACODIGO()->Value()}});
        for (funAso->First(); !funAso->Eof(); funAso->Next())
            codigos << funAso.FEACODIGOCOMPL()->AsString();
    }
    // The name depends on the employee alone, so a guide from an earlier KIT may still be there.
    // It is removed first, so that the existence test below can find only one made now.
    QFile::remove(guia);
    if (!codigos.isEmpty())
        imprimeGuiaExames(codigos, 0, false, guia);
    if (!QFileInfo::exists(aso)) {
        MensagemErro(QStringLiteral("Não foi possível gerar o ASO do KIT."), QStringLiteral("Atenção"));
        return;
    }
    {
        // Truncate replaces an archive left from an earlier run. The writer is closed and its
        // block left before the file is tested and moved, since an open archive is not yet
        // complete.
        qv::io::ZipWriter z(zip, qv::io::ZipWriter::Mode::Truncate);
        // The entry is stored under the bare file name, so the archive does not contain the path
        // of the temporary folder.
        z.addFile(QFileInfo(aso).fileName(), aso);
        if (!codigos.isEmpty() && QFileInfo::exists(guia))
            z.addFile(QFileInfo(guia).fileName(), guia);
        z.close();
    }
    if (!QFileInfo::exists(zip) || !MsgConfirma(QStringLiteral("Deseja salvar o arquivo ZIP com ao KIT?")))
        return;
    // The suggestion has no extension; NomeKit adds it later. An unset chooser counts as a cancel.
    const QString escolhido = EscolheArquivoKit ? EscolheArquivoKit(nome) : QString();
    if (escolhido.isEmpty())
        return;
    const QString destino = NomeKit(escolhido);
    // Neither QFile::rename nor QFile::copy overwrites an existing file, so a file already at the
    // destination has to go first.
    QFile::remove(destino);
    // Moving is tried first. The fallback counts as success when the copy was made and the
    // temporary file removed; if either step fails, the message is shown.
    if (!QFile::rename(zip, destino) && !(QFile::copy(zip, destino) && QFile::remove(zip)))
        MensagemErro(QStringLiteral("Não foi possível salvar o arquivo ") + destino, QStringLiteral("Atenção"));
}

// ---------------------------------------------------------------- complementary exams

void TFuncionarioExames::btnIncExaComplementarClick(QObject*)
{
    if (!TemLinha(Funcionario()))
        return;
    // Two flags can block here: the general one and the one for complementary exams. A company
    // with just the second can still receive clinical exams.
    if (Funcionario().EMPBLOQGERAL()->Value().toInt() == 1 || Funcionario().EMPBLOQCOMP()->Value().toInt() == 1) {
        MsgInformacao(QStringLiteral("Empresa com Restrição no Cadastro!"));
        return;
    }
    const QString form = QStringLiteral("TfrmFunExaComplementarManut");
    if (!TelaDisponivel(form))
        return;
    // The list of professionals and exams is reopened for the employee's company before the form
    // appears, so it does not hold another company's rows. Unlike the clinical exam, no row is
    // appended here.
    Reabre(
        consultaExames::cdsProfExame::De(dmArqConsulta), {{consultaExames::cdsProfExame::Param::EMPCODIGO, empresa()}});
    MostraTela(form);
}

// Opens the form that confirms an exam as done, for the current row of the list.
void TFuncionarioExames::grdExaComplementarDblClick()
{
    const auto exames = Clinico<clinicoExames::cdsExaComplementar>();
    if (!TemLinha(exames))
        return;
    const QString form = QStringLiteral("TfrmConfirmaExameComplementar");
    if (!TelaDisponivel(form))
        return;
    const QVariant data = exames.FEADTENCAMINHADO()->Value();
    // The date checked is that of the referral, not of the realisation. As with clinical exams,
    // "N" alone locks the control, and an exam without the date is not checked.
    mostraExameComDataBloqueada(
        form, temValor(data) && form_->Faturamento(data) == QLatin1String("N"), "meDataEncaminhado");
}

void TFuncionarioExames::btnExcExameComplementarClick(QObject*)
{
    // The rule is applied again for the current row, because it may have changed since the last
    // click or key in the grid.
    RegraExclusao(false);
    const auto exames = Clinico<clinicoExames::cdsExaComplementar>();
    if (!btnExcExameComplementar->isEnabled() || !TemLinha(exames))
        return;
    if (integracao()) {
        MsgInformacao(QStringLiteral("Não é possível excluir um Exame gerado por integração. Verifique."));
        return;
    }
    const QVariant encaminhado = exames.FEADTENCAMINHADO()->Value();
    // An exam with no referral date has nothing to compare with the billing and goes straight to
    // the confirmation.
    if (temValor(encaminhado) && faturado(encaminhado)) {
        MensagemErro(QStringLiteral("Data do Exame Complementar incompatível com o último faturamento!"),
            QStringLiteral("Atenção"));
        btnExcExameComplementar->setEnabled(bAcessoExclusaoComp);
        return;
    }
    if (MsgConfirma(QStringLiteral("Confirma a exclusão do Exame?"))) {
        // An audiometry or a visual acuity takes its record of the realisation date along.
        const int tipo = exames.EXAATETIPO()->Value().toInt();
        // These values are read before any deletion, while the cursor is sure to be on the chosen
        // exam; the detail is found by the date and the exam by the code.
        const QVariant codigo = exames.FEACODIGO()->Value();
        const QVariant realizado = exames.FEADTREALIZADO()->Value();
        // Type 2 has its detail in the audiometry dataset and type 1 in the visual acuity one;
        // other types have none to delete here. btnOpeVisuExameClick uses the same type numbers,
        // so a new type with a detail concerns both.
        TClientDataSet* detalhe = tipo == 2 ? Clinico<clinicoExames::cdsExaAudiometrico>().get()
            : tipo == 1                     ? Clinico<clinicoExames::cdsExaAcuVisual>().get()
                                            : nullptr;
        if (detalhe && localizaRealizacaoExame(detalhe, realizado))
            detalhe->Delete();
        // Editing a sibling detail may move this one's cursor: back to the exam.
        if (exames->Locate(clinicoExames::cdsExaComplementar::Campo::FEACODIGO, codigo))
            exames->Delete();
        // One call applies both deletions, the detail's and the exam's.
        form_->AplicaFuncionario();
    } else {
        MensagemErro(QStringLiteral("Selecione um Exame Complementar para ser Excluído."), QStringLiteral("Atenção"));
    }
    // Back to the general permission, as the right given by the stamp applied to the row that was
    // current before.
    btnExcExameComplementar->setEnabled(bAcessoExclusaoComp);
}

// Opens the details of the current complementary exam. The exam's type chooses the screen or
// routine; for audiometry and visual acuity the detail record is found by date, or started if
// there is none, and the user's profile decides whether he may edit.
void TFuncionarioExames::btnOpeVisuExameClick(QObject*)
{
    const auto exames = Clinico<clinicoExames::cdsExaComplementar>();
    if (!TemLinha(exames))
        return;
    // "N" is the one answer that refuses access; any other lets the user go on.
    if (form_->ValidaModulo(QStringLiteral("M")) == QLatin1String("N")) {
        qv::showMessage({qv::MessageIcon::Information, QStringLiteral("Atenção"),
            QStringLiteral("Empresa sem acesso a esse tipo de serviço !"), qv::Ok, qv::Ok});
        return;
    }
    // The current user's own row (his professional code and access group).
    const auto usuario = cadastroExames::cdsUsuario::De(dmArqCadastroGeral);
    using P = cadastroExames::cdsUsuario::Param;
    Reabre(usuario,
        {{P::TIPOPARAMETRO, 3}, {P::NUCCODIGO, Sessao.NucCodigo}, {P::TIPOPARAMETRO2, 2},
            {P::USUCODIGO, Sessao.UsuCodigo}});
    // If the user's row is not found the code stays an invalid variant, and he is treated as
    // someone other than the exam's professional.
    const QVariant proUsuario = TemLinha(usuario) ? usuario.PROCODIGO()->Value() : QVariant();
    // The test for a value comes first because null reads as 0: a user without a professional code
    // would otherwise match an exam without one.
    const bool mesmoProfissional = temValor(proUsuario) && proUsuario.toInt() == exames.PROCODIGO()->Value().toInt();
    const QVariant realizado = exames.FEADTREALIZADO()->Value();
    switch (exames.EXAATETIPO()->Value().toInt()) {
    case 2: {
        if (!TelaDisponivel(QStringLiteral("TfrmFunExaAudiometria")))
            return;
        const auto aud = Clinico<clinicoExames::cdsExaAudiometrico>();
        // Decides whether the save button and the data pages of the form are enabled; it stays
        // false for someone with neither the view level nor the exam's professional code.
        bool edita = false;
        if (localizaRealizacaoExame(aud, realizado)) {
            const auto nivel = NivelAcesso(QStringLiteral("05003001"));
            if (nivel && nivel->NIVVISUALIZA == 1) {
                edita = true;
            } else if (mesmoProfissional) {
                edita = true;
                aud->Edit();
            }
        } else {
            aud->Append();
            aud.FEACODIGO()->SetAsInteger(0);
            using A = clinicoExames::cdsExaAudiometrico::Campo;
            CopiaCampos(aud, exames, {A::PROCODIGO, A::PRONOME});
            // The new detail takes the exam's realisation date, since that date is the only link
            // by which localizaRealizacaoExame finds it next time.
            aud.FEADATA()->SetValue(realizado);
            edita = true;
        }
        // Both controls are set explicitly to enabled or disabled, and one that the form lacks is
        // skipped.
        MostraTela(QStringLiteral("TfrmFunExaAudiometria"), [edita](QDialog* d) {
            for (const char* n : {"btnGravar", "pcDados"})
                if (QWidget* w = d->findChild<QWidget*>(QLatin1String(n)))
                    w->setEnabled(edita);
        });
        break;
    }
    case 1: {
        if (!TelaDisponivel(QStringLiteral("TfrmFunExaAcuidade")))
            return;
        const auto acu = Clinico<clinicoExames::cdsExaAcuVisual>();
        bool somenteLeitura = false;
        if (localizaRealizacaoExame(acu, realizado)) {
            // An existing acuity record is opened for editing to the exam's own professional or to
            // a user of group 1. Others see it with the save button and the pages disabled.
            if (mesmoProfissional || (TemLinha(usuario) && usuario.GRUCODIGO()->Value().toInt() == 1))
                acu->Edit();
            else
                somenteLeitura = true;
        } else {
            // With no record for that day a new one is started, whoever the user is. It has code 0
            // and the exam's date, by which it will be found again.
            acu->Append();
            acu.FEACODIGO()->SetAsInteger(0);
            acu.FEADATA()->SetValue(realizado);
            CopiaCampos(acu, exames, {clinicoExames::cdsExaAcuVisual::Campo::FEATIPOEXAME});
            acu.FEAPOSOPTOOELIM()->SetAsInteger(200);
            acu.FEAPOSOPTOODLIM()->SetAsInteger(200);
        }
        MostraTela(QStringLiteral("TfrmFunExaAcuidade"), [somenteLeitura](QDialog* d) {
            if (somenteLeitura)
                for (const char* n : {"btnGravar", "pcAcuidade"})
                    desabilita(d, n);
        });
        break;
    }
    case 5:
    case 6: {
        const bool clinica = exames.EXAATETIPO()->Value().toInt() == 5;
        // A generic lambda fills either contract, because both have the same four code fields. The
        // type of the argument also picks which routine is tested for availability.
        auto avalia = [&](auto avaliacao) {
            if (!disponivel<decltype(avaliacao)>())
                return;
            avaliacao.FUNCODIGO = Funcionario().FUNCODIGO()->Value();
            avaliacao.FEACODIGO = exames.FEACODIGO()->Value();
            avaliacao.PROCODIGO = exames.PROCODIGO()->Value();
            avaliacao.EXACODIGO = exames.EXACODIGO()->Value();
            // TEXTO is optional: a failure that brings a text is shown, one without it ends
            // silently.
            if (!qv::contratos::Chama(avaliacao) && avaliacao.TEXTO)
                MensagemErro(*avaliacao.TEXTO, QStringLiteral("Atenção"));
        };
        if (clinica)
            avalia(medicina::AvaliacaoClinica{});
        else
            avalia(medicina::AvaliacaoPsicologica{});
        break;
    }
    case 7: {
        // This type keeps no detail row here; the routine receives the codes and the realisation
        // date and handles the record itself.
        if (!disponivel<medicina::ExameDinamometrico>())
            return;
        medicina::ExameDinamometrico dinamometria;
        dinamometria.FUNCODIGO = Funcionario().FUNCODIGO()->Value();
        dinamometria.FEACODIGO = exames.FEACODIGO()->Value();
        dinamometria.PROCODIGO = exames.PROCODIGO()->Value();
        dinamometria.FEADATA = realizado;
        qv::contratos::Chama(dinamometria);
        break;
    }
    default:
        MensagemErro(QStringLiteral("Não existe detalhes desse exame!"), QStringLiteral("Atenção"));
    }
}

// Prints one guide for all marked exams. It works from the grid's marked rows, so the dataset's
// cursor does not decide what is printed.
void TFuncionarioExames::btnImpGuiaClick(QObject*)
{
    const auto exames = Clinico<clinicoExames::cdsExaComplementar>();
    const QList<int> linhas = grdExaComplementar->SelectedRows();
    if (linhas.isEmpty() || !TemLinha(exames))
        return;
    QStringList codigos;
    bool umaAudiometria = false;
    using C = clinicoExames::cdsExaComplementar::Campo;
    // Repainting is held back while the values are read and switched on again before the
    // availability test, so that the return there does not leave the grid frozen.
    grdExaComplementar->setUpdatesEnabled(false);
    for (int linha : linhas)
        codigos << grdExaComplementar->Valor(linha, C::FEACODIGO).toString();
    // The question is asked for a single audiometry alone: one marked row of type 2 gives true,
    // two rows of type 2 give false.
    if (linhas.size() == 1)
        umaAudiometria = grdExaComplementar->Valor(linhas.first(), C::EXAATETIPO).toInt() == 2;
    grdExaComplementar->setUpdatesEnabled(true);
    if (!disponivel<medicina::ImprimirGuiaEncaminhamento>())
        return;
    imprimeGuiaExames(codigos, 0, umaAudiometria);
}

// ---------------------------------------------------------------- CAT, absences, sick notes

void TFuncionarioExames::btnIncCatClick(QObject*)
{
    if (!TemLinha(Funcionario())) {
        MensagemErro(QStringLiteral("Selecionar um funcionário para incluir uma nova CAT!"), QStringLiteral("Atenção"));
        return;
    }
    // The routine keeps its own records, so nothing is applied here; the employee is reloaded when
    // it reports a change, and the new CAT then appears in the list.
    if (manterRegistroExames<medicina::ManterCAT>(Funcionario().FUNCODIGO()->Value(), true, 0))
        form_->AtualizaFuncionario();
}

void TFuncionarioExames::btnAltCatClick(QObject*)
{
    const auto cat = Clinico<clinicoExames::cdsFunCat>();
    if (!TemLinha(cat)) {
        MensagemErro(QStringLiteral("Não existe CAT para editar!"), QStringLiteral("Atenção"));
        return;
    }
    // The same routine as for a new CAT, now with the code of the current row and INCLUIR false.
    if (manterRegistroExames<medicina::ManterCAT>(Funcionario().FUNCODIGO()->Value(), false, cat.CATCODIGO()->Value()))
        form_->AtualizaFuncionario();
}

void TFuncionarioExames::btnExcCatClick(QObject*)
{
    const auto cat = Clinico<clinicoExames::cdsFunCat>();
    if (!TemLinha(cat) || !MsgConfirma(QStringLiteral("Confirma exclusão da CAT?")))
        return;
    // Unlike inserting and editing, deleting happens in the local dataset, so it must be followed
    // by AplicaFuncionario and not by a reload.
    cat->Delete();
    form_->AplicaFuncionario();
}

void TFuncionarioExames::btnIncAfastamentoClick(QObject*)
{
    if (!TemLinha(Funcionario())) {
        MsgInformacao(QStringLiteral("Seleciona um Funcionário"));
        return;
    }
    const auto afa = Clinico<clinicoExames::cdsFunAfastamento>();
    // INCLUIR is what marks the record as new. The code sent along is that of the current absence
    // when the list has one, and 0 when it is empty.
    if (manterRegistroExames<medicina::ManterAfastamento>(
            Funcionario().FUNCODIGO()->Value(), true, TemLinha(afa) ? afa.AFACODIGO()->Value() : QVariant(0)))
        form_->AtualizaFuncionario();
}

void TFuncionarioExames::btnAltAfastamentoClick(QObject*)
{
    const auto afa = Clinico<clinicoExames::cdsFunAfastamento>();
    if (!TemLinha(afa)) {
        MsgInformacao(QStringLiteral("Não existem registros para serem Alterados."));
        return;
    }
    // The code of the current absence names the record to change; the list is reloaded only if the
    // routine reports that it did.
    if (manterRegistroExames<medicina::ManterAfastamento>(
            Funcionario().FUNCODIGO()->Value(), false, afa.AFACODIGO()->Value()))
        form_->AtualizaFuncionario();
}

void TFuncionarioExames::btnExcAfastamentoClick(QObject*)
{
    const auto afa = Clinico<clinicoExames::cdsFunAfastamento>();
    if (!TemLinha(afa) || !MsgConfirma(QStringLiteral("Confirma exclusão do Afastamento")))
        return;
    // Deleted locally and then applied through the form, in the same way as a CAT.
    afa->Delete();
    form_->AplicaFuncionario();
}

void TFuncionarioExames::btnIncAtestadoClick(QObject*)
{
    if (!TemLinha(Funcionario())) {
        MsgInformacao(QStringLiteral("Selecione um Funcionario!"));
        return;
    }
    // The row is prepared inside a function so that editaAtestadoExames can check the form first
    // and report an error from Append.
    editaAtestadoExames([] {
        const auto ats = Clinico<clinicoExames::cdsFunAtestado>();
        ats->Append();
        ats.ATSCODIGO()->SetAsInteger(0);
        ats.ATSTIPOAFASTAMENTO()->SetAsInteger(0);
    });
}

void TFuncionarioExames::btnAltAtestadoClick(QObject*)
{
    if (!TemLinha(Funcionario())) {
        MensagemErro(QStringLiteral("Selecione um Funcionario!"), QStringLiteral("Atenção"));
        return;
    }
    // The edit runs within editaAtestadoExames, so an exception from it is shown as a message and
    // the form does not open.
    editaAtestadoExames([] { Clinico<clinicoExames::cdsFunAtestado>()->Edit(); });
}

void TFuncionarioExames::btnExcAtestadoClick(QObject*)
{
    // Without an employee the method ends silently; with one but no sick note, the user is told
    // that there is nothing to delete.
    if (!TemLinha(Funcionario()))
        return;
    const auto ats = Clinico<clinicoExames::cdsFunAtestado>();
    if (!TemLinha(ats)) {
        MensagemErro(QStringLiteral("Não Exite Atestado para Excluir!"), QStringLiteral("Atenção"));
        return;
    }
    if (!MsgConfirma(QStringLiteral("Deseja Excluir o Atestado?")))
        return;
    ats->Delete();
    form_->AplicaFuncionario();
}

#include "moc_funcionarioexames.cpp"
