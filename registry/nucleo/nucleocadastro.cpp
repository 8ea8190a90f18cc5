/*
 * Lists the customer's núcleos and edits one with its child lists: registrations, posts,
 * audiometers, third parties, departments and RPS series. Most child rows are nested in the
 * núcleo's dataset, so they reach the server through aplicaNucleo; the series have a dataset of
 * their own. A child action first saves pending núcleo changes, then puts the núcleo in edit,
 * changes the child row and opens its dialog or applies the change. The maintenance controls are
 * built only when their tab is first shown, so code that touches them depends on that. The
 * datasets belong to dmArqCadastroGeral, while the data sources belong to the form.
 */
#include "registry/nucleo/nucleocadastro.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/forms/abalista.h"
#include "core/forms/painelcampos.h"
#include "core/session/sessao.h"
#include "core/util/documentos.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxcontrols.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/richtoolbar.h"
#include "registry/nucleo/controles.h"
#include "registry/nucleo/nucleofilhos.h"
#include "registry/nucleo/nucleoparametro.h"
#include "registry/nucleo/pesquisas.h"
#include "registry/profissional/comum.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

using namespace qv::ui;
using qv::data::DataSetState;
using qv::data::TClientDataSet;
using qv::data::TDataSource;
using qv::registry::ComBotao;
using qv::registry::EditDoCampo;
using qv::registry::EmEdicao;
using qv::registry::ListaDoCampo;
using qv::registry::RadiosDoCampo;
namespace nomesGeral = catalogo::ArqCadastroGeral;

namespace {

// Put on the form, its main buttons and the buttons of the child lists.
constexpr int kTagNucleo = 1001002;
// Put on the "Financeiro" page and its series buttons in place of the núcleo's tag.
constexpr int kTagFinanceiro = 7001001;

// The zero margins keep a panel nested in a page from being indented twice.
QWidget* painel(QWidget* dono, const char* nome)
{
    auto* w = new QWidget(dono);
    w->setObjectName(QString::fromLatin1(nome));
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    return w;
}

} // namespace

// Returns a reference to one function shared by the whole program, so assigning to it replaces the
// file dialog for the logo, the certificate and the folders at once. A replacement has to return
// an empty string for a cancelled choice, as getOpenFileName does; the callers test for that.
std::function<QString(QWidget*, const QString&, const QString&)>& TfrmNucleoCadastro::EscolheArquivo()
{
    static std::function<QString(QWidget*, const QString&, const QString&)> escolhe
        = [](QWidget* dono, const QString& titulo, const QString& filtro) {
              return QFileDialog::getOpenFileName(dono, titulo, QString(), filtro);
          };
    return escolhe;
}

TfrmNucleoCadastro::TfrmNucleoCadastro(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    using C = nomesGeral::cdsNucleo::Campo;
    setObjectName(QStringLiteral("frmNucleoCadastro"));
    setWindowTitle(QStringLiteral("Cadastro - Núcleo de Serviços"));
    SetTag(kTagNucleo);
    qv::ui::SetTag(btnIncluir, kTagNucleo);
    qv::ui::SetTag(btnAlterar, kTagNucleo);
    qv::ui::SetTag(btnExcluir, kTagNucleo);
    resize(980, 680);

    auto* m = dmArqCadastroGeral;
    // These pointers are borrowed from the module, which must outlive the form. Rows, cursors and
    // parameters are shared with its other users, which is why FormShow closes and reopens the
    // núcleo instead of trusting what it finds.
    cdsNucleo = nomesGeral::cdsNucleo::De(m);
    cdsNucRegistro = nomesGeral::cdsNucRegistro::De(m);
    cdsNucAudiometro = nomesGeral::cdsNucAudiometro::De(m);
    cdsNucTerceiro = nomesGeral::cdsNucTerceiro::De(m);
    cdsNucDepartamento = nomesGeral::cdsNucDepartamento::De(m);
    cdsPAtendimento = nomesGeral::cdsPAtendimento::De(m);
    cdsNucExame = nomesGeral::cdsNucExame::De(m);
    cdsPADisponibilidade = nomesGeral::cdsPADisponibilidade::De(m);
    cdsNucRPSSerie = nomesGeral::cdsNucRPSSerie::De(m);
    dsDados->SetDataSet(cdsNucleo);
    // Each source is a child of the form and is freed with it. The sources are created here,
    // before any page is built, because the page builders bind their grids and lists to them
    // later.
    auto fonte = [this](TClientDataSet* ds, const char* nome) {
        auto* s = new TDataSource(ds, this);
        s->setObjectName(QString::fromLatin1(nome));
        return s;
    };
    dsNucRegistro_ = fonte(cdsNucRegistro, "dsNucRegistro");
    dsNucAudiometro_ = fonte(cdsNucAudiometro, "dsNucAudiometro");
    dsNucTerceiro_ = fonte(cdsNucTerceiro, "dsNucTerceiro");
    dsNucDepartamento_ = fonte(cdsNucDepartamento, "dsNucDepartamento");
    dsPAtendimento_ = fonte(cdsPAtendimento, "dsPAtendimento");
    dsNucExame_ = fonte(cdsNucExame, "dsNucExame");
    dsPADisponibilidade_ = fonte(cdsPADisponibilidade, "dsPADisponibilidade");
    dsNucRPSSerie_ = fonte(cdsNucRPSSerie, "dsNucRPSSerie");
    dsTipoTelefone_ = fonte(nomesGeral::cdsTipoTelefone::De(m), "dsTipoTelefone");
    dsTipoEndereco_ = fonte(nomesGeral::cdsTipoEndereco::De(m), "dsTipoEndereco");

    // The list: code, razão social and trade name; no search panel.
    cxGridDados->AddColumn(C::NUCCODIGO, QStringLiteral("Código"), 70);
    cxGridDados->AddColumn(C::NUCRAZAOSOCIAL, QStringLiteral("Razão Social"), 380);
    cxGridDados->AddColumn(C::NUCFANTASIA, QStringLiteral("Nome Fantasia"), 300);
    pnlPesquisa->setVisible(false);
    pnlPesquisa->setEnabled(false);

    // The maintenance pages.
    auto* lm = new QVBoxLayout(pnlManutencao);
    lm->setContentsMargins(0, 0, 0, 0);
    pcNucleo = new TPageControl(pnlManutencao);
    pcNucleo->setObjectName(QStringLiteral("pcNucleo"));
    lm->addWidget(pcNucleo);
    // The pages exist from the start, still empty, so FormShow can select the first one before its
    // controls are built.
    tsDadosCadastrais = new TcxTabSheet(pcNucleo, QStringLiteral("Dados Cadastrais"));
    tsConfiguracoes = new TcxTabSheet(pcNucleo, QStringLiteral("Configurações do Sistema"));
    tsRegistros = new TcxTabSheet(pcNucleo, QStringLiteral("Registros"));
    tsPostos = new TcxTabSheet(pcNucleo, QStringLiteral("Postos de Atendimento"));
    tsAudiometro = new TcxTabSheet(pcNucleo, QStringLiteral("Audiômetro"));
    tsTerceiros = new TcxTabSheet(pcNucleo, QStringLiteral("Terceiros"));
    tsDepartamento = new TcxTabSheet(pcNucleo, QStringLiteral("Departamento"));
    tsFinanceiro = new TcxTabSheet(pcNucleo, QStringLiteral("Financeiro"));
    tsFinanceiro->setObjectName(QStringLiteral("tsFinanceiro"));
    tsFinanceiro->SetTag(kTagFinanceiro);
    // The form opens on its list: the maintenance pages (their many bound
    // controls) are built the first time the maintenance tab is shown, before
    // its own steps of that showing (the series and the logo below).
    MontaNaPrimeiraVez({tsManutencao}, [this] {
        montaDadosCadastrais();
        montaConfiguracoes();
        montaFilhos();
        montaFinanceiro();
    });

    btnParametros = Botao(
        pnlManutBotoes, "btnParametros", QStringLiteral("Parâmetros"), 1, &TfrmNucleoCadastro::btnParametrosClick);
    // Position 0 puts the button before those the base form has already placed.
    if (auto* lb = qobject_cast<QHBoxLayout*>(pnlManutBotoes->layout()))
        lb->insertWidget(0, btnParametros);

    // Runs at each change of the main tab but acts only on arrival at the maintenance page. The
    // series and the logo are then read for the núcleo that is current at that moment, since the
    // user may have chosen another row in the list.
    connect(pcDadosGerais, &TPageControl::OnChange, this, [this] {
        Protegido([this] {
            if (pcDadosGerais->ActivePage() != tsManutencao)
                return;
            abreSeries();
            MostraLogo();
        });
    });
}

// Defined here, where the panel type held by paineis_ is complete.
TfrmNucleoCadastro::~TfrmNucleoCadastro() = default;

// The code of the current núcleo, or 0 when the dataset has no rows to read it from.
int TfrmNucleoCadastro::Codigo() const
{
    const qv::data::TClientDataSet* ds = dsDados->DataSet();
    return qv::data::TemLinhas(ds) ? ds->FieldByName(nomesGeral::cdsNucleo::Campo::NUCCODIGO)->AsInteger() : 0;
}

// Only a row at rest is put into edit. A row already in edit or insert is left alone, and so is a
// closed dataset, on which Edit would fail.
void TfrmNucleoCadastro::Edita()
{
    if (dsDados->DataSet()->State() == qv::data::DataSetState::Browse)
        dsDados->DataSet()->Edit();
}

// Builds the first page in two steps: the controls that need special treatment are created by
// hand, then the panel lays them out among its own fields in the order of the chain. The pointers
// used by ValidaNucleo are taken from the panel at the end, so validation needs this page to be
// built.
void TfrmNucleoCadastro::montaDadosCadastrais()
{
    using C = nomesGeral::cdsNucleo::Campo;
    using T = nomesGeral::cdsTipoTelefone::Campo;
    using E = nomesGeral::cdsTipoEndereco::Campo;
    auto* l = new QVBoxLayout(tsDadosCadastrais);
    QWidget* p = painel(tsDadosCadastrais, "pnlDadosCadastrais");
    l->addWidget(p);
    l->addStretch(1);
    // The panel object is kept apart from its widgets. It is moved into paineis_ at the end of the
    // method, because it would otherwise be destroyed on return.
    auto painelCampos = std::make_unique<TPainelCampos>(p, dsDados, 4);
    TPainelCampos& c = *painelCampos;

    edtSenhaMaster = EditDoCampo(p, dsDados, C::NUCSENHAMASTER);
    edtSenhaMaster->setEchoMode(QLineEdit::Password);
    edtSenhaMaster->SetCharCase(TEditCharCase::ecUpperCase);
    qv::ui::SetTag(edtSenhaMaster, 1); // never tidied
    edtSenhaMaster->setPlaceholderText(QStringLiteral("(não alterada)"));
    auto* grpSenha = new QGroupBox(QStringLiteral(" Senha Master "), p);
    grpSenha->setObjectName(QStringLiteral("grpSenhaMaster"));
    (new QVBoxLayout(grpSenha))->addWidget(edtSenhaMaster);

    // The doctor's name is display only: btnMedicoClick writes the name and the code together.
    // Typing here would change the name without the code. The clinical exam below works the same
    // way.
    edtMedico = EditDoCampo(p, dsDados, C::PRONOME);
    edtMedico->setReadOnly(true);
    btnMedico = Botao(p, "btnMedico", QStringLiteral("..."), 1, &TfrmNucleoCadastro::btnMedicoClick, {}, false);
    btnMedico->setIcon(imgPadrao16(1));
    edtExame = EditDoCampo(p, dsDados, C::EXANOMECLINICO);
    edtExame->setReadOnly(true);
    btnExame = Botao(p, "btnExame", QStringLiteral("..."), 1, &TfrmNucleoCadastro::btnExameClick, {}, false);
    btnExame->setIcon(imgPadrao16(1));

    // Both telephone types store the description itself, taken from the same list. The lambda
    // captures by reference, which is fine because it is used only within this method.
    auto tel = [&](const QString& campo) { return ListaDoCampo(p, dsDados, campo, dsTipoTelefone_, T::TELDESCRICAO); };
    c.Campo({C::NUCCODIGO, QStringLiteral("Código")})
        .Campo({C::NUCRAZAOSOCIAL, QStringLiteral("Razão Social")}, 2)
        .Campo(
            {C::NUCATIVO, QStringLiteral("Ativo"), 0, {}, TipoCampo::Marca, {QStringLiteral("1"), QStringLiteral("0")}})
        .Campo({C::NUCFANTASIA, QStringLiteral("Nome Fantasia")}, 2)
        .Campo({C::NUCCNPJ, QStringLiteral("CNPJ"), 20, QStringLiteral("99.999.999/9999-99;0;_")})
        .Campo({C::NUCCNES, QStringLiteral("CNES"), 9})
        .Widget(QStringLiteral("Tipo de Telefone"), tel(C::NUCTIPOTELEFONE1))
        .Campo({C::NUCDDD1, QStringLiteral("DDD"), 3, QStringLiteral("99;0;_")})
        .Campo({C::NUCTELEFONE1, QStringLiteral("Telefone"), 10, QStringLiteral("9999-9999;0;_")})
        .Quebra()
        .Widget(QStringLiteral("Tipo de Telefone"), tel(C::NUCTIPOTELEFONE2))
        .Campo({C::NUCDDD2, QStringLiteral("DDD"), 3, QStringLiteral("99;0;_")})
        .Campo({C::NUCTELEFONE2, QStringLiteral("Telefone"), 10, QStringLiteral("9999-9999;0;_")})
        .Quebra()
        .Campo({C::NUCINSCESTADUAL, QStringLiteral("Insc. Estadual")})
        .Campo({C::NUCINSCMUNICIPAL, QStringLiteral("Insc. Municipal")})
        .Campo({C::NUCCEP, QStringLiteral("CEP"), 10, QStringLiteral("99999-999;0;_")})
        .Quebra()
        .Widget(QStringLiteral("Tipo de Endereço"),
            ListaDoCampo(p, dsDados, C::NUCTIPOENDERECO, dsTipoEndereco_, E::ENDDESCRICAO))
        .Campo({C::NUCENDERECO, QStringLiteral("Endereço")}, 2)
        .Campo({C::NUCENDERECONUMERO, QStringLiteral("Número")})
        .Campo({C::NUCCOMPLEMENTO, QStringLiteral("Complemento")})
        .Campo({C::NUCBAIRRO, QStringLiteral("Bairro")})
        .Campo({C::NUCCIDADE, QStringLiteral("Cidade")})
        .Campo({C::NUCESTADO, QStringLiteral("Estado"), 4, {}, TipoCampo::Lista, qv::registry::UnidadesFederacao()})
        .Campo({C::NUCCONTATO, QStringLiteral("Contato")}, 2)
        .Campo({C::NUCCONTATODDD, QStringLiteral("DDD"), 3, QStringLiteral("99;0;_")})
        .Campo({C::NUCCONTATOTELEFONE, QStringLiteral("Telefone"), 10, QStringLiteral("9999-9999;0;_")})
        .Campo({C::NUCEMAIL, QStringLiteral("Email")}, 2)
        .Campo({C::NUCSITE, QStringLiteral("Site")}, 2)
        .Widget(QString(), grpSenha)
        .Quebra()
        .Widget(QStringLiteral("Médico Coordenador do ASO/e-Social"), ComBotao(p, edtMedico, btnMedico), 2)
        .Widget(QStringLiteral("Exame Clínico padrão(e-Social)"), ComBotao(p, edtExame, btnExame), 2);
    c.Monta();
    // The panel makes its controls in Monta, so they can be looked up only after it.
    edtRazaoSocial = c.Controle<TDBEdit>(C::NUCRAZAOSOCIAL);
    edtCNPJ = c.Controle<TDBEdit>(C::NUCCNPJ);
    edtInscEstadual = c.Controle<TDBEdit>(C::NUCINSCESTADUAL);
    edtSite = c.Controle<TDBEdit>(C::NUCSITE);
    qv::ui::SetTag(edtSite, 1);
    cbxEstado = c.Controle<TDBComboBox>(C::NUCESTADO);
    // As a pure list the box accepts only the offered states. The reset that follows makes the
    // bound value show again after the change of style.
    cbxEstado->SetStyleList(true);
    cbxEstado->DataLink().Reset();
    if (auto* cod = c.Controle<TDBEdit>(C::NUCCODIGO))
        cod->setReadOnly(true);
    // From here on the form owns the panel. The reference `c` stays valid, because the move passes
    // on the pointer and not the object.
    paineis_.push_back(std::move(painelCampos));
    // The buttons stay usable when a search form is not available; the tooltip tells the user so
    // beforehand.
    if (!qv::registry::PesquisaDisponivel(QStringLiteral("TfrmPrestadorPesquisa")))
        btnMedico->setToolTip(
            qv::registry::TextoPesquisaIndisponivel(QStringLiteral("pesquisa de prestadores de serviço")));
    if (!qv::registry::PesquisaDisponivel(QStringLiteral("TfrmExamePesquisa")))
        btnExame->setToolTip(qv::registry::TextoPesquisaIndisponivel(QStringLiteral("pesquisa de exames")));
}

// Lays out the logo at the left and, at the right, the report header above the other settings. It
// is the method that sets imgLogo, which MostraLogo tests to know whether the pages are built.
void TfrmNucleoCadastro::montaConfiguracoes()
{
    using C = nomesGeral::cdsNucleo::Campo;
    auto* l = new QHBoxLayout(tsConfiguracoes);
    // The logo.
    const qv::registry::GrupoLogo logo = qv::registry::MontaGrupoLogo(
        BotaoPadrao, tsConfiguracoes, dsDados, nomesGeral::cdsNucleo::Campo::NUCLOGO, 140, false);
    imgLogo = logo.imagem;
    btnPesquisarLogo = logo.pesquisar;
    l->addWidget(logo.grupo);
    // The shared helper returns the button unconnected, so the click is connected here. The last
    // argument above was false, so the group has no "Limpar" button.
    TfrmPadrao::LigaBotao(btnPesquisarLogo, this, &TfrmNucleoCadastro::btnPesquisarLogoClick);

    QWidget* direita = painel(tsConfiguracoes, "pnlConfiguracoes");
    l->addWidget(direita, 1);
    auto* ld = qobject_cast<QVBoxLayout*>(direita->layout());

    // The report header with its toolbar.
    auto* grpCabecalho = new QGroupBox(QStringLiteral("Cabeçalho Padrão de Relatórios"), direita);
    grpCabecalho->setObjectName(QStringLiteral("grpCabecalho"));
    auto* lc = new QVBoxLayout(grpCabecalho);
    rchCabecalho = new TDBRichEdit(grpCabecalho);
    rchCabecalho->setObjectName(QStringLiteral("rchCabecalho"));
    rchCabecalho->SetDataSource(dsDados);
    rchCabecalho->SetDataField(C::NUCCABECALHORELATORIO);
    rchCabecalho->setMinimumHeight(120);
    TBarraFormatacao::Opcoes opcoesBarra;
    opcoesBarra.tamanhoInicial = 5;
    opcoesBarra.rotuloTamanho = true;
    opcoesBarra.alinhamentoPorExtenso = true;
    opcoesBarra.nomeTamanho = QStringLiteral("edtTamanhoFonte");
    // The bar works on the editor it is given, so the editor is created before it, although the
    // bar is placed above it.
    barraCabecalho_ = new TBarraFormatacao(rchCabecalho, opcoesBarra, grpCabecalho);
    // The bar's controls come first in the tab order, as they are shown.
    QWidget::setTabOrder(barraCabecalho_, rchCabecalho);
    // The form's own members are set to the bar's buttons, which stay the bar's. They give other
    // code the same names without a second set of controls.
    btnNegrito = barraCabecalho_->btnNegrito;
    btnSublinhado = barraCabecalho_->btnSublinhado;
    btnItalico = barraCabecalho_->btnItalico;
    btnEsquerda = barraCabecalho_->btnEsquerda;
    btnCentro = barraCabecalho_->btnCentro;
    btnDireita = barraCabecalho_->btnDireita;
    edtTamanhoFonte = barraCabecalho_->edtTamanho;
    lc->addWidget(barraCabecalho_);
    lc->addWidget(rchCabecalho, 1);
    ld->addWidget(grpCabecalho, 1);

    // The other settings.
    QWidget* p = painel(direita, "pnlConfigCampos");
    ld->addWidget(p);
    // The header editor is not part of this panel; it is bound directly to the same source, so one
    // dsDados->updateData() covers both.
    auto painelCampos = std::make_unique<TPainelCampos>(p, dsDados, 2);
    painelCampos->Campo({C::NUCCONFSERCONTRATO, QStringLiteral("Item no Contrato de Serviços"), 6})
        .Quebra()
        .Campo({C::NUCASOOBS,
                   QStringLiteral(
                       "Frases Padrão do Atestado de Saúde Ocupacional (ASO) - Utilize ;(ponto e vírgula) para que "
                       "seja pulada a linha no aso "),
                   0, {}, TipoCampo::Memo},
            2)
        .Campo({C::NUCEMAILPADRAOPORTAL, QStringLiteral("Email padrão de envio do portal web")})
        .Campo({C::NUCFUNSAVEEXAMPORTAL, QStringLiteral("Gravar"), 0, {}, TipoCampo::Marca,
            {QStringLiteral("1"), QStringLiteral("0")}});
    painelCampos->Monta();
    // The tick box is declared with a short label, and the long sentence is put on its label after
    // Monta, when the label exists.
    if (QLabel* r = painelCampos->Rotulo(C::NUCFUNSAVEEXAMPORTAL))
        r->setText(QStringLiteral("Gravar exames no funcionário ao gerar Agendamento"));
    paineis_.push_back(std::move(painelCampos));
}

// Defines one builder for all child lists and registers each page to be built when it is first
// shown. Until then that page's grid and button pointers are not set by this method, so other code
// must not count on them.
void TfrmNucleoCadastro::montaFilhos()
{
    using Handler = void (TfrmNucleoCadastro::*)();
    // Where to store a button, its object name and its click handler. The pointer to the member
    // lets the shared builder fill the form's own field.
    struct BotaoLista {
        TcxButton** botao;
        const char* nome;
        Handler clique;
    };
    // A list of the núcleo's child rows: the grid, and its buttons at the left.
    auto lista = [this](TcxTabSheet* ts, TDBGrid** g, const char* nome, TDataSource* fonte,
                     const QList<QPair<QString, QString>>& colunas, std::initializer_list<BotaoLista> botoes) {
        TAbaLista::Disposicao d;
        d.botoesADireita = false;
        d.espacoBotoes = 0;
        TAbaLista aba(ts, fonte, nome, d);
        *g = aba.grade;
        for (const auto& c : colunas)
            aba.grade->AddColumn(c.first, c.second, 180);
        for (const BotaoLista& b : botoes) {
            // Text and colour follow from the start of the object name. "btnNovoPosto" and
            // "btnNovaIndisponibilidade" both begin with "btnNov" and become "Novo";
            // "btnEditarPosto" becomes "Editar"; any other name becomes "Excluir". A new button
            // therefore has to keep to these prefixes. A null handler creates the button without a
            // click.
            const QString n = QString::fromLatin1(b.nome);
            const QString texto = n.startsWith(QLatin1String("btnNov")) ? QStringLiteral("Novo")
                : n.startsWith(QLatin1String("btnEditar"))              ? QStringLiteral("Editar")
                                                                        : QStringLiteral("Excluir");
            const QColor cor = texto == QLatin1String("Novo") ? CorBotaoNovo()
                : texto == QLatin1String("Editar")            ? CorBotaoEditar()
                                                              : CorBotaoExcluir();
            *b.botao = b.clique ? aba.Botao(b.nome, texto, kTagNucleo, this, b.clique, cor)
                                : aba.NovoBotao(b.nome, texto, kTagNucleo, cor);
        }
        return aba;
    };
    // The builder is captured by value, because this step runs later, when montaFilhos has
    // returned and its local variables are gone.
    MontaNaPrimeiraVez({tsRegistros}, [this, lista] {
        using N = TfrmNucleoCadastro;
        using R = nomesGeral::cdsNucRegistro::Campo;
        lista(tsRegistros, &grdRegistros, "grdRegistros", dsNucRegistro_,
            {{R::REGORGAO, "Orgão"}, {R::REGNUMERO, "Número"}, {R::REGESTADO, "UF"}},
            {{&btnNovoRegistro, "btnNovoRegistro", &N::btnNovoRegistroClick},
                {&btnEditarRegistro, "btnEditarRegistro", &N::btnEditarRegistroClick},
                {&btnExcluirRegistro, "btnExcluirRegistro", &N::btnExcluirRegistroClick}});
    });
    MontaNaPrimeiraVez({tsAudiometro}, [this, lista] {
        using N = TfrmNucleoCadastro;
        using A = nomesGeral::cdsNucAudiometro::Campo;
        lista(tsAudiometro, &grdAudiometros, "grdAudiometros", dsNucAudiometro_,
            {{A::AUDCODIGO, "Código"}, {A::AUDNOME, "Nome"}, {A::AUDAFERICAO, "Data Aferição"}},
            {{&btnNovoAudiometro, "btnNovoAudiometro", &N::btnNovoAudiometroClick},
                {&btnEditarAudiometro, "btnEditarAudiometro", &N::btnEditarAudiometroClick},
                {&btnExcluirAudiometro, "btnExcluirAudiometro", &N::btnExcluirAudiometroClick}});
    });
    MontaNaPrimeiraVez({tsTerceiros}, [this, lista] {
        using N = TfrmNucleoCadastro;
        using T = nomesGeral::cdsNucTerceiro::Campo;
        lista(tsTerceiros, &grdTerceiros, "grdTerceiros", dsNucTerceiro_,
            {{T::TERCODIGO, "Código"}, {T::EMPCODIGO, "Cód. Empresa"}, {T::TERNOME, "Razão Social"}},
            {{&btnNovoTerceiro, "btnNovoTerceiro", &N::btnNovoTerceiroClick},
                {&btnEditarTerceiro, "btnEditarTerceiro", &N::btnEditarTerceiroClick},
                {&btnExcluirTerceiro, "btnExcluirTerceiro", &N::btnExcluirTerceiroClick}});
    });
    MontaNaPrimeiraVez({tsDepartamento}, [this, lista] {
        using N = TfrmNucleoCadastro;
        using D = nomesGeral::cdsNucDepartamento::Campo;
        lista(tsDepartamento, &grdDepartamentos, "grdDepartamentos", dsNucDepartamento_,
            {{D::DEPCODIGO, "Código"}, {D::DEPNOME, "Departamento"}},
            {{&btnNovoDepartamento, "btnNovoDepartamento", &N::btnNovoDepartamentoClick},
                {&btnEditarDepartamento, "btnEditarDepartamento", &N::btnEditarDepartamentoClick},
                {&btnExcluirDepartamento, "btnExcluirDepartamento", &N::btnExcluirDepartamentoClick}});
    });

    // Posts, with the professionals who attend there and the days off.
    MontaNaPrimeiraVez({tsPostos}, [this, lista] {
        using N = TfrmNucleoCadastro;
        using P = nomesGeral::cdsPAtendimento::Campo;
        using X = nomesGeral::cdsNucExame::Campo;
        using I = nomesGeral::cdsPADisponibilidade::Campo;
        // The null handler leaves the delete button without any action, and it is hidden just
        // below.
        lista(tsPostos, &grdPostos, "grdPostos", dsPAtendimento_, {{P::PATNOME, "Posto de Atendimento"}},
            {{&btnNovoPosto, "btnNovoPosto", &N::btnNovoPostoClick},
                {&btnEditarPosto, "btnEditarPosto", &N::btnEditarPostoClick},
                {&btnExcluirPosto, "btnExcluirPosto", nullptr}});
        // Posts are kept, not deleted: a post carries attendances and users.
        btnExcluirPosto->setVisible(false);
        // The lower half holds two lists that depend on the post chosen above, for professionals
        // and for days off. Both are built together with the posts and not on their own first
        // showing.
        auto* pcPosto = new TPageControl(tsPostos);
        pcPosto->setObjectName(QStringLiteral("pcPosto"));
        auto* tsProf = new TcxTabSheet(pcPosto, QStringLiteral("Profissionais que Atendem no Posto"));
        auto* tsDias = new TcxTabSheet(pcPosto, QStringLiteral("Dias Indisponíveis"));
        // There is no edit button in either of these lists: an entry is changed by deleting it and
        // adding it again.
        lista(tsProf, &grdProfissionais, "grdProfissionais", dsNucExame_,
            {{X::PRONOME, "Profissional"}, {X::EXANOMECOMERCIAL, "Exame"}},
            {{&btnNovoProfissional, "btnNovoProfissional", &N::btnNovoProfissionalClick},
                {&btnExcluirProfissional, "btnExcluirProfissional", &N::btnExcluirProfissionalClick}});
        lista(tsDias, &grdIndisponibilidade, "grdIndisponibilidade", dsPADisponibilidade_,
            {{I::DISDATA, "Data"}, {I::DISHORAINI, "Hora Inicial"}, {I::DISHORAFIN, "Hora Final"}},
            {{&btnNovaIndisponibilidade, "btnNovaIndisponibilidade", &N::btnNovaIndisponibilidadeClick},
                {&btnExcluirIndisponibilidade, "btnExcluirIndisponibilidade", &N::btnExcluirIndisponibilidadeClick}});
        if (auto* lp = qobject_cast<QVBoxLayout*>(tsPostos->layout()))
            lp->addWidget(pcPosto, 1);
    });
}

// Builds the series list, which has its own dataset and buttons, and below it the certificate,
// folder, tax and contact fields of the núcleo row. The group boxes are filled by hand and handed
// to the panel as finished widgets.
void TfrmNucleoCadastro::montaFinanceiro()
{
    using C = nomesGeral::cdsNucleo::Campo;
    using S = nomesGeral::cdsNucRPSSerie::Campo;
    auto* l = new QVBoxLayout(tsFinanceiro);
    auto* grpSeries = new QGroupBox(QStringLiteral("Séries dos RPS "), tsFinanceiro);
    grpSeries->setObjectName(QStringLiteral("grpSeries"));
    auto* ls = new QVBoxLayout(grpSeries);
    grdRPSSerie = new TDBGrid(grpSeries);
    grdRPSSerie->setObjectName(QStringLiteral("grdRPSSerie"));
    grdRPSSerie->SetDataSource(dsNucRPSSerie_);
    grdRPSSerie->AddColumn(S::RPSSERIE, QStringLiteral("Série"), 120);
    grdRPSSerie->AddColumn(S::RPSNUMERO, QStringLiteral("Número do RPS"), 140);
    grdRPSSerie->AddColumn(S::SERTIPODOC, QStringLiteral("Tipo de Documento"), 160);
    grdRPSSerie->setMinimumHeight(90);
    ls->addWidget(grdRPSSerie);
    auto* lb = new QHBoxLayout;
    btnNovaSerie = Botao(grpSeries, "btnNovaSerie", QStringLiteral("Novo"), kTagFinanceiro,
        &TfrmNucleoCadastro::btnNovaSerieClick, CorBotaoNovo());
    btnExcluirSerie = Botao(grpSeries, "btnExcluirSerie", QStringLiteral("Excluir"), kTagFinanceiro,
        &TfrmNucleoCadastro::btnExcluirSerieClick, CorBotaoExcluir());
    lb->addWidget(btnNovaSerie);
    lb->addWidget(btnExcluirSerie);
    lb->addStretch(1);
    ls->addLayout(lb);
    l->addWidget(grpSeries);

    QWidget* p = painel(tsFinanceiro, "pnlFinanceiro");
    l->addWidget(p);
    l->addStretch(1);

    // The certificate's path is written only by btnCertificadoClick, so the edit is read-only.
    edtCaminhoCertificado = EditDoCampo(p, dsDados, C::NUCNUMSERIECERTIFICADO);
    edtCaminhoCertificado->setReadOnly(true);
    btnCertificado
        = Botao(p, "btnCertificado", QStringLiteral("..."), 1, &TfrmNucleoCadastro::btnCertificadoClick, {}, false);
    edtSenhaCertificado = EditDoCampo(p, dsDados, C::NUCSENHACERTIFICADO);
    edtSenhaCertificado->setEchoMode(QLineEdit::Password);
    qv::ui::SetTag(edtSenhaCertificado, 1); // never tidied
    edtSenhaCertificado->setPlaceholderText(QStringLiteral("(não alterada)"));
    auto* dteVencimento = new TDBDateEdit(p);
    dteVencimento->setObjectName(QStringLiteral("dteNUCVENCCERTIFICADO"));
    dteVencimento->SetDataSource(dsDados);
    dteVencimento->SetDataField(C::NUCVENCCERTIFICADO);
    auto* grpCert = new QGroupBox(QStringLiteral(" Certificado Digital "), p);
    grpCert->setObjectName(QStringLiteral("grpCertificado"));
    auto* lcert = new QGridLayout(grpCert);
    lcert->addWidget(new QLabel(QStringLiteral("Caminho"), grpCert), 0, 0);
    lcert->addWidget(ComBotao(grpCert, edtCaminhoCertificado, btnCertificado), 1, 0);
    lcert->addWidget(new QLabel(QStringLiteral("Senha"), grpCert), 0, 1);
    lcert->addWidget(edtSenhaCertificado, 1, 1);
    lcert->addWidget(new QLabel(QStringLiteral("Vencimento"), grpCert), 0, 2);
    lcert->addWidget(dteVencimento, 1, 2);
    lcert->setColumnStretch(0, 3);
    lcert->setColumnStretch(1, 1);

    auto* grpXML = new QGroupBox(QStringLiteral(" Configuração do XML "), p);
    grpXML->setObjectName(QStringLiteral("grpXML"));
    auto* lx = new QGridLayout(grpXML);
    // One row of the table per folder: the field, its label, the members to fill and the button's
    // object name. A new folder needs only a new entry and its members, since the loop does the
    // rest.
    struct Pasta {
        QLatin1String campo;
        const char* rotulo;
        TDBEdit** edit;
        TcxButton** botao;
        const char* nomeBotao;
    };
    const Pasta pastas[] = {
        {nomesGeral::cdsNucleo::Campo::NUCDIRXML, "Diretório do XML", &edtDirXML, &btnDirXML, "btnDirXML"},
        {nomesGeral::cdsNucleo::Campo::NUCDIRXMLSCHEMA, "Diretório dos Schemas(XSD)", &edtDirSchema, &btnDirSchema,
            "btnDirSchema"},
        {nomesGeral::cdsNucleo::Campo::NUCDIRXMLNOTA, "Diretórios das Notas", &edtDirNota, &btnDirNota, "btnDirNota"},
        {nomesGeral::cdsNucleo::Campo::NUCDIRXMLRPS, "Diretórios dos RPS", &edtDirRPS, &btnDirRPS, "btnDirRPS"},
    };
    int linha = 0;
    // Two folders share each pair of grid rows, label above edit. Integer division gives the pair:
    // linha 0 and 1 use rows 0 and 1 in columns 0 and 1, while linha 2 and 3 have 2 / 2 * 2 = 2
    // and use rows 2 and 3.
    for (const Pasta& pa : pastas) {
        const QString campo = pa.campo;
        *pa.edit = EditDoCampo(grpXML, dsDados, campo);
        *pa.botao = BotaoPadrao(grpXML, pa.nomeBotao, QStringLiteral("..."), 1, {}, false);
        lx->addWidget(new QLabel(QString::fromUtf8(pa.rotulo), grpXML), linha / 2 * 2, linha % 2);
        lx->addWidget(ComBotao(grpXML, *pa.edit, *pa.botao), linha / 2 * 2 + 1, linha % 2);
        // The field name is captured by value, so each button keeps its own after the loop has
        // moved on; all four share pastaPara.
        LigaBotao(*pa.botao, this, [this, campo] { pastaPara(campo); });
        ++linha;
    }

    auto painelCampos = std::make_unique<TPainelCampos>(p, dsDados, 3);
    // The values are given explicitly because the field stores letters: "P" for the first item and
    // "H" for the second, not the positions 0 and 1.
    rgAmbienteNota = RadiosDoCampo(p, dsDados, C::NUCAMBIENTENOTA, QStringLiteral(" Ambiente Nota "),
        {QStringLiteral("Produção"), QStringLiteral("Homologação")}, {QStringLiteral("P"), QStringLiteral("H")});
    rgSimplesNacional
        = RadiosDoCampo(p, dsDados, C::NUCSIMPLESNACIONAL, QStringLiteral(" Optante pelo Simples Nacional"),
            {QStringLiteral("Sim"), QStringLiteral("Não")}, {QStringLiteral("1"), QStringLiteral("0")});
    rgRegimeTributacao
        = RadiosDoCampo(p, dsDados, C::NUCREGIMETRIBUTACAO, QStringLiteral(" Regime Especial de Tributação "),
            {QStringLiteral("Micro Empresa Municipal"), QStringLiteral("Estimativa")},
            {QStringLiteral("M"), QStringLiteral("E")});
    auto* grpResp = new QGroupBox(QStringLiteral(" Responsável "), p);
    grpResp->setObjectName(QStringLiteral("grpResponsavel"));
    auto* lr = new QGridLayout(grpResp);
    lr->addWidget(new QLabel(QStringLiteral("Nome"), grpResp), 0, 0);
    lr->addWidget(EditDoCampo(grpResp, dsDados, C::NUCFINRESPONSAVEL), 1, 0);
    lr->addWidget(new QLabel(QStringLiteral("Cargo Responsável"), grpResp), 0, 1);
    lr->addWidget(EditDoCampo(grpResp, dsDados, C::NUCFINRESPCARGO), 1, 1);
    // The certificate, folder and contact groups take all three columns each, and the three radio
    // groups then share one row.
    painelCampos->Widget(QString(), grpCert, 3)
        .Widget(QString(), grpXML, 3)
        .Widget(QString(), grpResp, 3)
        .Widget(QString(), rgAmbienteNota)
        .Widget(QString(), rgSimplesNacional)
        .Widget(QString(), rgRegimeTributacao);
    painelCampos->Monta();
    paineis_.push_back(std::move(painelCampos));
}

// Reloads the customer's núcleos at every showing, since the shared dataset may hold rows fetched
// for another use. It is closed before the parameters change so that Open fetches with the new
// ones.
void TfrmNucleoCadastro::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    cdsNucleo->Close();
    nomesGeral::cdsNucleo(cdsNucleo).Params().CLICODIGO().SetAsInteger(Sessao.CliCodigo);
    nomesGeral::cdsNucleo(cdsNucleo).Params().TIPOPARAMETRO().SetAsInteger(nomesGeral::dspNucleo::TIPOPARAMETRO::TODOS);
    cdsNucleo->Open();
    // The two type lists are opened only if nobody has done so yet. They feed the lookup boxes
    // here and are also passed to the post and third-party dialogs.
    for (TDataSource* s : {dsTipoTelefone_, dsTipoEndereco_})
        if (!s->DataSet()->Active())
            s->DataSet()->Open();
    pcNucleo->SetActivePage(tsDadosCadastrais);
}

// The series are not nested in the núcleo, so they have to be fetched again for the current one.
// With the núcleo's dataset closed the code 0 is asked for.
void TfrmNucleoCadastro::abreSeries()
{
    cdsNucRPSSerie->Close();
    nomesGeral::cdsNucRPSSerie(cdsNucRPSSerie)
        .Params()
        .NUCCODIGO()
        .SetAsInteger(cdsNucleo->Active() ? nomesGeral::cdsNucleo(cdsNucleo).NUCCODIGO()->AsInteger() : 0);
    cdsNucRPSSerie->Open();
}

void TfrmNucleoCadastro::MostraLogo()
{
    if (!imgLogo)
        return; // the maintenance pages are not built yet
    qv::registry::MostraLogoDoCampo(imgLogo, cdsNucleo, nomesGeral::cdsNucleo::Campo::NUCLOGO);
}

// The base handler starts the row, and the values below go into it. imgLogo is used without a
// test, so the maintenance pages must be built by the time the base handler returns.
void TfrmNucleoCadastro::btnIncluirClick(QObject* sender)
{
    TfrmPadraoCadastro::btnIncluirClick(sender);
    // A new row starts with code 0 and inactive. The code edit is read-only, so the user cannot
    // type one, and the "Ativo" box shows unticked because its unticked value is "0".
    nomesGeral::cdsNucleo(cdsNucleo).NUCCODIGO()->SetAsInteger(0);
    nomesGeral::cdsNucleo(cdsNucleo).NUCATIVO()->SetAsInteger(0);
    imgLogo->clear();
    pcNucleo->SetActivePage(tsDadosCadastrais);
}

void TfrmNucleoCadastro::btnAlterarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnAlterarClick(sender);
    MostraLogo();
}

// Returns true when the row may be sent; otherwise it has already told the user what is wrong and
// put the focus there. The checks stop at the first failure, so one message appears at a time.
// Name and state are required, while CNPJ and state registration are checked only when filled in.
bool TfrmNucleoCadastro::ValidaNucleo()
{
    // The control being typed in may not have passed its text on yet; without this the checks
    // would read the old value.
    dsDados->updateData();
    const nomesGeral::cdsNucleo nucleo(cdsNucleo);
    auto texto = [](const qv::data::TField* f) { return f->AsString().trimmed(); };
    // Shows the message, then the first page, then sets the focus. The page comes before the focus
    // because the user may be on another tab, where the field would not be visible. The result is
    // always false, so a check can return it directly.
    auto erro = [this](const QString& texto, QWidget* foco, bool seleciona, qv::MessageIcon icone) {
        qv::MessageRequest r;
        r.icon = icone;
        r.caption = QStringLiteral("Atenção");
        r.text = texto;
        qv::showMessage(r);
        pcNucleo->SetActivePage(tsDadosCadastrais);
        foco->setFocus(Qt::OtherFocusReason);
        if (seleciona)
            if (auto* e = qobject_cast<QLineEdit*>(foco))
                e->selectAll();
        return false;
    };
    if (texto(nucleo.NUCRAZAOSOCIAL()).isEmpty())
        return erro(QStringLiteral("Razão Social Inválida"), edtRazaoSocial, false, qv::MessageIcon::Warning);
    const QString cnpj = texto(nucleo.NUCCNPJ());
    if (!cnpj.isEmpty() && !ValidaCNPJ(cnpj))
        return erro(QStringLiteral("CNPJ Inválido"), edtCNPJ, true, qv::MessageIcon::Error);
    // The state is checked before the registration because the registration's rule depends on it.
    // With an empty state the method ends here and ValidaInscricaoEstadual is never called without
    // one.
    const QString uf = texto(nucleo.NUCESTADO());
    if (uf.isEmpty())
        return erro(QStringLiteral("Estado inválido"), cbxEstado, false, qv::MessageIcon::Error);
    const QString ie = texto(nucleo.NUCINSCESTADUAL());
    if (!ie.isEmpty() && !ValidaInscricaoEstadual(uf, ie))
        return erro(QStringLiteral("Inscrição Estadual inválida"), edtInscEstadual, true, qv::MessageIcon::Error);
    return true;
}

// Validates, saves through the base handler and then reloads. A refused validation returns before
// the base handler, so the row stays in edit.
void TfrmNucleoCadastro::btnGravarClick(QObject* sender)
{
    using C = nomesGeral::cdsNucleo::Campo;
    // With nothing in edit there is nothing to validate, and the base handler decides alone what
    // the click does.
    if (!EmEdicao(cdsNucleo)) {
        TfrmPadraoCadastro::btnGravarClick(sender);
        return;
    }
    NormalizaEdits();
    if (!ValidaNucleo())
        return;
    TfrmPadraoCadastro::btnGravarClick(sender);
    // Both conditions are needed: no change left pending and no row still in edit. After a refused
    // save the reload would throw away what the user has to correct.
    if (cdsNucleo->ChangeCount() == 0 && !EmEdicao(cdsNucleo)) {
        // The passwords typed are not kept on this side once the server has them.
        ReabreConjunto(cdsNucleo, C::NUCCODIGO);
    }
}

// The picture is refreshed after the base handler, so a logo loaded but not saved gives way to the
// stored one.
void TfrmNucleoCadastro::btnCancelarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnCancelarClick(sender);
    MostraLogo();
}

// The row goes into edit before the search opens, so a cancelled search leaves it in edit with its
// values unchanged. Code and name are written only after the choice has been accepted.
void TfrmNucleoCadastro::btnMedicoClick()
{
    if (!EmEdicao(cdsNucleo))
        cdsNucleo->Edit();
    qv::registry::Escolha e;
    if (!qv::registry::PesquisaPrestador(e, this))
        return;
    // A professional can be found and still be refused as coordinator; the fields then keep the
    // earlier doctor.
    if (!qv::registry::AceitaMedicoCoordenador(e))
        return;
    nomesGeral::cdsNucleo(cdsNucleo).PROCODIGOMEDCOORDENADOR()->SetAsInteger(e.codigo);
    nomesGeral::cdsNucleo(cdsNucleo).PRONOME()->SetAsString(e.nome);
}

// Works like btnMedicoClick but without a further check on the choice. The code is what the núcleo
// refers to, and the name is what the read-only edit shows.
void TfrmNucleoCadastro::btnExameClick()
{
    if (!EmEdicao(cdsNucleo))
        cdsNucleo->Edit();
    qv::registry::Escolha e;
    if (!qv::registry::PesquisaExame(e, this))
        return;
    nomesGeral::cdsNucleo(cdsNucleo).EXACODIGOCLIPADRAO()->SetAsInteger(e.codigo);
    nomesGeral::cdsNucleo(cdsNucleo).EXANOMECLINICO()->SetAsString(e.nome);
}

// Takes the path as an argument, so a logo can be loaded without the dialog; btnPesquisarLogoClick
// adds only the choice of the file.
bool TfrmNucleoCadastro::CarregaLogo(const QString& arquivo)
{
    return qv::registry::CarregaLogoNoCampo(imgLogo, cdsNucleo, nomesGeral::cdsNucleo::Campo::NUCLOGO, arquivo);
}

void TfrmNucleoCadastro::btnPesquisarLogoClick()
{
    const QString arquivo
        = EscolheArquivo()(this, QStringLiteral("Logo"), QStringLiteral("JPEG Image File (*.jpg *.jpeg)"));
    if (!arquivo.isEmpty())
        CarregaLogo(arquivo);
}

// Only the path goes into the row; the file is not opened here. The choice comes before the edit,
// so a cancelled dialog does not touch the row.
void TfrmNucleoCadastro::btnCertificadoClick()
{
    const QString arquivo
        = EscolheArquivo()(this, QStringLiteral("Certificado Digital"), QStringLiteral("Arquivos PFX (*.pfx)"));
    if (arquivo.isEmpty())
        return;
    if (!EmEdicao(cdsNucleo))
        cdsNucleo->Edit();
    nomesGeral::cdsNucleo(cdsNucleo).NUCNUMSERIECERTIFICADO()->SetAsString(QDir::toNativeSeparators(arquivo));
}

// The folder is chosen by picking any file in it, and only the file's directory is kept.
void TfrmNucleoCadastro::pastaPara(const QString& campo)
{
    const QString arquivo = EscolheArquivo()(this, QStringLiteral("Selecione um arquivo da pasta"), QString());
    if (arquivo.isEmpty())
        return;
    if (!EmEdicao(cdsNucleo))
        cdsNucleo->Edit();
    // The stored folder always ends with one separator. On Windows, a file C:/notas/a.xml gives
    // "C:\notas" and is stored as "C:\notas\", while a file in the root gives "C:\", which already
    // ends with it and stays as it is.
    const QString pasta = QDir::toNativeSeparators(QFileInfo(arquivo).absolutePath());
    cdsNucleo->FieldByName(campo)->SetAsString(pasta.endsWith(QDir::separator()) ? pasta : pasta + QDir::separator());
}

void TfrmNucleoCadastro::btnParametrosClick()
{
    TfrmNucleoParametroCadastro::ParametrosNucleo();
}

// The bar is created with the settings page, so before that there is nothing to update.
void TfrmNucleoCadastro::AtualizaBarraCabecalho()
{
    if (barraCabecalho_)
        barraCabecalho_->Atualiza();
}

// --- Child lists ------------------------------------------------------------------------

bool TfrmNucleoCadastro::aplicaNucleo()
{
    // The innermost rows are posted first, then the post that contains them, and only then is the
    // núcleo applied, since it carries all of them. A row still in edit would otherwise not be
    // among the changes sent. The result is true only when no change is left pending.
    for (TClientDataSet* ds : {cdsNucExame, cdsPADisponibilidade})
        if (EmEdicao(ds))
            ds->Post();
    PostaComMestres(cdsPAtendimento);
    cdsNucleo->ApplyUpdates(0);
    return cdsNucleo->ChangeCount() == 0;
}

// Every action on a child row passes here first. It makes sure that the núcleo itself is stored,
// so that a later refusal concerns the child alone. It returns false when there is no núcleo, when
// validation fails or when the save is refused, and the caller must then stop.
bool TfrmNucleoCadastro::gravaNucleoAntesDoFilho()
{
    if (!cdsNucleo->Active() || cdsNucleo->IsEmpty())
        return false;
    // With nothing pending the save is skipped, and so is the validation: an older row with an
    // invalid field does not block its lists.
    if (!EmEdicao(cdsNucleo) && cdsNucleo->ChangeCount() == 0)
        return true;
    NormalizaEdits();
    if (!ValidaNucleo())
        return false;
    if (!aplicaNucleo()) {
        // Back into edit, so the user can correct the refused values.
        cdsNucleo->Edit();
        return false;
    }
    return true;
}

namespace {

bool temLinhas(TClientDataSet* ds)
{
    return ds->Active() && !ds->IsEmpty();
}

// A nested row is changed with its núcleo in edit mode: the núcleo goes into
// edit first, and the lists' cursors go back to the rows the user chose (the
// master's edit copy of its details starts them over).
void editaNucleo(TClientDataSet* nucleo, std::initializer_list<TClientDataSet*> filhos)
{
    // The positions are noted before the núcleo goes into edit, because that step is what moves
    // the cursors. RecNo counts from 1, so -1 can stand for a closed list.
    QList<int> linhas;
    for (TClientDataSet* f : filhos)
        linhas << (f->Active() ? f->RecNo() : -1);
    if (!EmEdicao(nucleo))
        nucleo->Edit();
    int i = 0;
    // The lists are restored in the order given, so a master has to come before its detail: moving
    // to another post changes the rows below it. For example, with post 3 of 5 noted and the
    // cursor back on 1, it is set to 3 again. A position past the new row count is skipped.
    for (TClientDataSet* f : filhos) {
        const int r = linhas.at(i++);
        if (r > 0 && f->Active() && f->RecNo() != r && r <= f->RecordCount())
            f->SetRecNo(r);
    }
}

} // namespace

// Leaves the child row in edit, ready for its dialog, and returns true. On false nothing has been
// put into edit for the child, and the caller opens no dialog.
bool TfrmNucleoCadastro::editaFilho(TClientDataSet* filho)
{
    if (!temLinhas(filho) || !gravaNucleoAntesDoFilho())
        return false;
    editaNucleo(cdsNucleo, {filho});
    filho->Edit();
    return true;
}

// Deletes the row the user chose and applies the change at once, with no further click on
// "Gravar". `listas` names the cursors that lead to that row, with the outer list first; without
// restoring them, the first row could be deleted instead of the chosen one.
void TfrmNucleoCadastro::excluiFilho(
    TClientDataSet* filho, const QString& pergunta, std::initializer_list<TClientDataSet*> listas)
{
    if (!temLinhas(filho) || !MsgConfirma(pergunta))
        return;
    editaNucleo(cdsNucleo, listas);
    filho->Delete();
    aplicaNucleo();
}

void TfrmNucleoCadastro::btnNovoRegistroClick()
{
    if (!gravaNucleoAntesDoFilho())
        return;
    // The new row exists before the dialog opens, and the dialog works on that same row. The two
    // flags start at 0 so that they are not null when shown.
    cdsNucRegistro->Insert();
    nomesGeral::cdsNucRegistro(cdsNucRegistro).REGPPRA()->SetAsInteger(0);
    nomesGeral::cdsNucRegistro(cdsNucRegistro).REGPCMSO()->SetAsInteger(0);
    nomesGeral::cdsNucRegistro(cdsNucRegistro).REGCODIGO()->SetAsInteger(0);
    TfrmNucRegistroCadastro(this, cdsNucRegistro, cdsNucleo).Executa();
}

void TfrmNucleoCadastro::btnEditarRegistroClick()
{
    if (editaFilho(cdsNucRegistro))
        TfrmNucRegistroCadastro(this, cdsNucRegistro, cdsNucleo).Executa();
}

void TfrmNucleoCadastro::btnExcluirRegistroClick()
{
    excluiFilho(cdsNucRegistro, QStringLiteral("Confirma a exclusão do Registro"), {cdsNucRegistro});
}

void TfrmNucleoCadastro::btnNovoPostoClick()
{
    // The explicit test repeats one inside gravaNucleoAntesDoFilho but comes first, so an empty
    // list ends the click without any validation.
    if (!temLinhas(cdsNucleo) || !gravaNucleoAntesDoFilho())
        return;
    cdsPAtendimento->Insert();
    nomesGeral::cdsPAtendimento(cdsPAtendimento).PATCODIGO()->SetAsInteger(0);
    // The list of address types is the one FormShow opened, so the dialog finds it ready.
    TfrmPAtendimentoManut(this, cdsPAtendimento, cdsNucleo, dsTipoEndereco_->DataSet()).Executa();
}

void TfrmNucleoCadastro::btnEditarPostoClick()
{
    if (temLinhas(cdsNucleo) && editaFilho(cdsPAtendimento))
        TfrmPAtendimentoManut(this, cdsPAtendimento, cdsNucleo, dsTipoEndereco_->DataSet()).Executa();
}

// Adds a pair of professional and exam to the current post. It differs from the other "Novo"
// handlers in that its search dialog only chooses, and the row is filled and posted here.
void TfrmNucleoCadastro::btnNovoProfissionalClick()
{
    using C = nomesGeral::cdsNucleo::Campo;
    if (!temLinhas(cdsPAtendimento) || !gravaNucleoAntesDoFilho())
        return;
    // The pick comes first and the row is added after it, under the post that
    // was current: a cancelled pick leaves nothing to drop.
    const int posto = cdsPAtendimento->RecNo();
    const auto pro = nomesGeral::cdsProfissional::De(dmArqCadastroGeral);
    const auto ser = nomesGeral::cdsProServico::De(dmArqCadastroGeral);
    // The professionals are fetched again for this customer and núcleo at each click. The name is
    // sent as "%", the SQL wildcard for any text, so that the list is not narrowed by name.
    pro->Close();
    pro.Params().CLICODIGO().SetAsInteger(Sessao.CliCodigo);
    pro.Params().NUCCODIGO().SetAsInteger(nomesGeral::cdsNucleo(cdsNucleo).NUCCODIGO()->AsInteger());
    pro.Params().TIPOPARAMETRO().SetAsInteger(nomesGeral::dspProfissionalNuc::TIPOPARAMETRO::PRONOME);
    pro.Params().PRONOME().SetAsString(QStringLiteral("%"));
    pro->Open();
    int proCodigo = 0, exaCodigo = 0;
    QString proNome, exaNome;
    {
        TfrmPesqPrestadorNucleo picker(this, pro, ser);
        // Both lists need a row: a professional without any service cannot be added, because the
        // new row needs an exam code too.
        if (picker.ShowModal() != mrOk || !temLinhas(pro) || !temLinhas(ser))
            return;
        // The values are copied while the cursors stand on the chosen rows, so what follows no
        // longer depends on the picker or its datasets.
        proCodigo = pro.PROCODIGO()->AsInteger();
        proNome = pro.PRONOME()->AsString();
        exaCodigo = ser.SERCODIGO()->AsInteger();
        exaNome = ser.SERSERVICO()->AsString();
    }
    if (!EmEdicao(cdsNucleo))
        cdsNucleo->Edit();
    // Putting the núcleo into edit can move the cursor of the posts. It goes back to the noted row
    // before Append, because the new row falls under whichever post is current.
    if (posto > 0 && cdsPAtendimento->RecNo() != posto)
        cdsPAtendimento->SetRecNo(posto);
    cdsNucExame->Append();
    nomesGeral::cdsNucExame(cdsNucExame).PROCODIGO()->SetAsInteger(proCodigo);
    // The names are written beside the codes because the grid's columns show them; without them
    // the new line would look empty.
    nomesGeral::cdsNucExame(cdsNucExame).PRONOME()->SetAsString(proNome);
    nomesGeral::cdsNucExame(cdsNucExame).EXACODIGO()->SetAsInteger(exaCodigo);
    nomesGeral::cdsNucExame(cdsNucExame).EXANOMECOMERCIAL()->SetAsString(exaNome);
    nomesGeral::cdsNucExame(cdsNucExame)
        .PATCODIGO()
        ->SetAsInteger(nomesGeral::cdsPAtendimento(cdsPAtendimento).PATCODIGO()->AsInteger());
    nomesGeral::cdsNucExame(cdsNucExame)
        .NUCCODIGO()
        ->SetAsInteger(nomesGeral::cdsNucleo(cdsNucleo).NUCCODIGO()->AsInteger());
    cdsNucExame->Post();
    // After an accepted save the núcleo is fetched again and found by its code, so the lists show
    // the stored rows. After a refusal the reload is left out and the change stays pending.
    if (aplicaNucleo())
        ReabreConjunto(cdsNucleo, C::NUCCODIGO);
}

void TfrmNucleoCadastro::btnExcluirProfissionalClick()
{
    // The post comes before its professionals, since the second list depends on the first one's
    // current row.
    excluiFilho(cdsNucExame, QStringLiteral("Confirma a exclusão do Exame?"), {cdsPAtendimento, cdsNucExame});
}

void TfrmNucleoCadastro::btnNovaIndisponibilidadeClick()
{
    if (!temLinhas(cdsPAtendimento) || !gravaNucleoAntesDoFilho())
        return;
    // The post chosen by the user is restored before Insert; otherwise the day off could fall
    // under the first post.
    editaNucleo(cdsNucleo, {cdsPAtendimento});
    cdsPADisponibilidade->Insert();
    nomesGeral::cdsPADisponibilidade(cdsPADisponibilidade).DISCODIGO()->SetAsInteger(0);
    nomesGeral::cdsPADisponibilidade(cdsPADisponibilidade)
        .NUCCODIGO()
        ->SetAsInteger(nomesGeral::cdsNucleo(cdsNucleo).NUCCODIGO()->AsInteger());
    TfrmPAIndisponibilidade(this, cdsPADisponibilidade, cdsNucleo).Executa();
}

void TfrmNucleoCadastro::btnExcluirIndisponibilidadeClick()
{
    excluiFilho(cdsPADisponibilidade, QStringLiteral("Confirma a exclusão da Indisponibilidade"),
        {cdsPAtendimento, cdsPADisponibilidade});
}

void TfrmNucleoCadastro::btnNovoAudiometroClick()
{
    if (!gravaNucleoAntesDoFilho())
        return;
    // The audiometer belongs directly to the núcleo, so there is no outer list to restore before
    // the insert.
    cdsNucAudiometro->Insert();
    nomesGeral::cdsNucAudiometro(cdsNucAudiometro).AUDCODIGO()->SetAsInteger(0);
    TfrmNucAudiometroCadastro(this, cdsNucAudiometro, cdsNucleo).Executa();
}

void TfrmNucleoCadastro::btnEditarAudiometroClick()
{
    if (editaFilho(cdsNucAudiometro))
        TfrmNucAudiometroCadastro(this, cdsNucAudiometro, cdsNucleo).Executa();
}

void TfrmNucleoCadastro::btnExcluirAudiometroClick()
{
    excluiFilho(cdsNucAudiometro, QStringLiteral("Confirma a exclusão do Registro"), {cdsNucAudiometro});
}

void TfrmNucleoCadastro::btnNovoTerceiroClick()
{
    if (!gravaNucleoAntesDoFilho())
        return;
    cdsNucTerceiro->Insert();
    nomesGeral::cdsNucTerceiro(cdsNucTerceiro).TERCODIGO()->SetAsInteger(0);
    // The dialog gets both type lists, because a third party has an address and telephones.
    TfrmNucTerceiro(this, cdsNucTerceiro, cdsNucleo, dsTipoEndereco_->DataSet(), dsTipoTelefone_->DataSet()).Executa();
}

void TfrmNucleoCadastro::btnEditarTerceiroClick()
{
    if (editaFilho(cdsNucTerceiro))
        TfrmNucTerceiro(this, cdsNucTerceiro, cdsNucleo, dsTipoEndereco_->DataSet(), dsTipoTelefone_->DataSet())
            .Executa();
}

void TfrmNucleoCadastro::btnExcluirTerceiroClick()
{
    excluiFilho(cdsNucTerceiro, QStringLiteral("Confirma a exclusão do Registro"), {cdsNucTerceiro});
}

void TfrmNucleoCadastro::btnNovoDepartamentoClick()
{
    if (!gravaNucleoAntesDoFilho())
        return;
    // Unlike the other lists, a new department goes to the end.
    cdsNucDepartamento->Append();
    nomesGeral::cdsNucDepartamento(cdsNucDepartamento).DEPCODIGO()->SetAsInteger(0);
    TfrmNucDepartamentoManut(this, cdsNucDepartamento, cdsNucleo).Executa();
}

void TfrmNucleoCadastro::btnEditarDepartamentoClick()
{
    if (editaFilho(cdsNucDepartamento))
        TfrmNucDepartamentoManut(this, cdsNucDepartamento, cdsNucleo).Executa();
}

// Follows the steps of excluiFilho but asks with its own message box, where "No" is the default
// button, so a quick Enter deletes nothing.
void TfrmNucleoCadastro::btnExcluirDepartamentoClick()
{
    if (!temLinhas(cdsNucDepartamento))
        return;
    qv::MessageRequest r;
    r.icon = qv::MessageIcon::Question;
    r.caption = QStringLiteral("Atenção");
    r.text = QStringLiteral("Deseja excluir o departamento?");
    r.buttons = qv::Yes | qv::No;
    r.defaultButton = qv::No;
    if (qv::showMessage(r) != qv::Yes)
        return;
    editaNucleo(cdsNucleo, {cdsNucDepartamento});
    cdsNucDepartamento->Delete();
    aplicaNucleo();
}

// The núcleo is not saved first, because the series are not nested in it. The new row is tied to
// it only by the code copied here, and the dataset must have been opened by abreSeries.
void TfrmNucleoCadastro::btnNovaSerieClick()
{
    if (!temLinhas(cdsNucleo) || !cdsNucRPSSerie->Active())
        return;
    cdsNucRPSSerie->Insert();
    nomesGeral::cdsNucRPSSerie(cdsNucRPSSerie)
        .NUCCODIGO()
        ->SetAsInteger(nomesGeral::cdsNucleo(cdsNucleo).NUCCODIGO()->AsInteger());
    TfrmCadSerieRPS(this, cdsNucRPSSerie).Executa();
}

void TfrmNucleoCadastro::btnExcluirSerieClick()
{
    if (!temLinhas(cdsNucRPSSerie) || !MsgConfirma(QStringLiteral("Deseja apagar a série do RPS?")))
        return;
    // The deletion goes straight to the server through the series' own dataset, so a pending edit
    // of the núcleo is neither saved nor lost by it.
    cdsNucRPSSerie->Delete();
    cdsNucRPSSerie->ApplyUpdates(0);
}
