/*
 * Runs the form that searches, inserts, edits and saves service providers, with one provider row
 * shown over ten tabs. The constructor builds the two field tabs at once and leaves the seven
 * child lists to be built when first shown; the address lookup and the signature tab are handed to
 * TPrestadorLocalizacao, the list buttons to TAbasFilhosPrestador. Everything works on the row
 * behind dsDados, which cdsProfissional() returns. Inserting and altering both end in editaLinha.
 * Leaving the main tab validates and stores the row first, because the child tabs need a stored
 * provider, and saving goes through the same ValidaCadastro.
 */
#include "registry/prestador/prestadorcadastro.h"
#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/catalog/ArqMain.h"
#include "finance/catalog/ArqFinanceiro.h"

#include "core/contratos/cadastro.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/datamodules/modulodados.h"
#include "core/forms/abalista.h"
#include "core/forms/painelcampos.h"
#include "core/registro/telas.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/session/sessao.h"
#include "core/util/documentos.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxcontrols.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/pagecontrol.h"
#include "registry/prestador/abasfilhos.h"
#include "registry/prestador/consultacnpj.h"
#include "registry/prestador/filhos.h"
#include "registry/prestador/integracao.h"
#include "registry/prestador/localizacao.h"
#include "registry/profissional/comum.h"

#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace qv::ui;
using qv::data::TClientDataSet;
using qv::data::TField;
using namespace qv::registry;
namespace principalPrestador = catalogo::ArqMain;
namespace consultaPrestador = catalogo::ArqConsulta;
namespace cadastroPrestador = catalogo::ArqCadastroGeral;
namespace nfin = catalogo::ArqFinanceiro;

namespace {

// These values end up as tags: the first on the form and most list buttons, the second on the base
// class's insert, alter and delete buttons, the last two on the buttons of the credenciados and
// posto lists.
const int kTelaProfissional = 1001008;
const int kTelaLista = 3001009;
const int kTelaCredenciado = 3001019;
const int kTelaPosto = 3001020;

// Finds a dataset of the registry module by name. The module is dereferenced unchecked, so it must
// exist before the form is constructed.
TClientDataSet* cadastro(const char* nome)
{
    return dmArqCadastroGeral->DataSet(QString::fromLatin1(nome));
}

// Looks only among the modules that already exist and never creates one. A null result is a normal
// case, and callers must then do without the module's lists.
TModuloDados* moduloCriado(const char* nome)
{
    for (TModuloDados* m : ModulosDadosCriados())
        if (m->objectName() == QLatin1String(nome))
            return m;
    return nullptr;
}

// The source belongs to `dono` and goes away with it; the dataset is only pointed to.
qv::data::TDataSource* fonte(QObject* dono, TClientDataSet* ds)
{
    auto* s = new qv::data::TDataSource(dono);
    s->SetDataSet(ds);
    return s;
}

// A null, closed or empty dataset all count as having no row, so callers can test this before
// reading a field.
bool temLinha(const TClientDataSet* ds)
{
    return ds && ds->Active() && !ds->IsEmpty();
}

} // namespace

// The order matters: the dataset is set on dsDados before the panels are built on it, the tabs
// exist before their contents, and montaDados runs before TPrestadorLocalizacao, which receives
// the edtProCEP created there.
TfrmProfissionalCadastro::TfrmProfissionalCadastro(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    setObjectName(QStringLiteral("frmProfissionalCadastro"));
    setWindowTitle(QStringLiteral("Cadastro - Prestadores de Serviço"));
    resize(1060, 720);
    SetTag(kTelaProfissional);
    for (TcxButton* b : {btnIncluir, btnAlterar, btnExcluir})
        qv::ui::SetTag(b, kTelaLista);
    dsDados->SetDataSet(cadastro("cdsProfissional"));
    // btnPesquisarClick decides by the position of these items, so a new order here needs the same
    // change in its switch. Position 1, the name, is the starting choice.
    cbxTipoPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("Nome/Fantasia"), QStringLiteral("CNPJ")});
    cbxTipoPesquisa->SetItemIndex(1);
    using C = cadastroPrestador::cdsProfissional::Campo;
    cxGridDados->AddColumn(C::PROCODIGO, QStringLiteral("Código"), 80);
    cxGridDados->AddColumn(C::PRONOME, QStringLiteral("Razão Social"));
    auto* menu = new QMenu(btnIncluir);
    QAction* importar = menu->addAction(QStringLiteral("Importar"));
    importar->setObjectName(QStringLiteral("mnuImportar"));
    LigaAcao(importar, this, [this] { btnImportarClick(nullptr); });
    btnIncluir->SetDropDownMenu(menu);

    // The sources exist from the start although their grids come later; the deferred builders
    // below read these members when their tab is first shown.
    dsProRegistro = fonte(this, cadastro("cdsProRegistro"));
    dsProServico = fonte(this, cadastro("cdsProServico"));
    dsProNucleo = fonte(this, cadastro("cdsProNucleo"));
    dsProCredenciados = fonte(this, cadastro("cdsProCredenciadosNuc"));
    dsProFatAdicional = fonte(this, cadastro("cdsProFatAdicionalNuc"));
    dsProPosto = fonte(this, cadastro("cdsProPostoAtendimentoNuc"));
    dsProDisponibilidade = fonte(this, cadastro("cdsProDisponibilidade"));

    auto* lm = new QVBoxLayout(pnlManutencao);
    lm->setContentsMargins(0, 0, 0, 0);
    pcProfissional = new TPageControl(pnlManutencao);
    pcProfissional->setObjectName(QStringLiteral("pcProfissional"));
    pcProfissional->SetTabPosition(TTabPosition::tpLeft); // ten tabs: in a column, all in sight
    lm->addWidget(pcProfissional);
    // The object name is more than a label: montaLista cuts its first two letters and builds the
    // names of the grid and the buttons from the rest.
    auto aba = [this](const char* nome, const QString& titulo) {
        auto* t = new TcxTabSheet(pcProfissional, titulo);
        t->setObjectName(QString::fromLatin1(nome));
        return t;
    };
    tsDadosProfissional = aba("tsDadosProfissional", QStringLiteral("Dados de Profissionais"));
    tsFatura = aba("tsFatura", QStringLiteral("Dados Fatura/Pagamento"));
    tsRegistros = aba("tsRegistros", QStringLiteral("Registros"));
    tsServicos = aba("tsServicos", QStringLiteral("Serviços Prestados"));
    tsNucleo = aba("tsNucleo", QStringLiteral("Núcleo de Serviços"));
    tsCredenciados = aba("tsCredenciados", QStringLiteral("Credenciados"));
    tsAdicionais = aba("tsAdicionais", QStringLiteral("Adicionais de Faturamento"));
    tsPostoAtendimento = aba("tsPostoAtendimento", QStringLiteral("Posto de Atendimento"));
    tsAssinatura = aba("tsAssinatura", QStringLiteral("Assinatura Eletrônica"));
    tsDisponibilidade = aba("tsDisponibilidade", QStringLiteral("Disponibilidade"));
    pcProfissional->OnChanging
        = [this](TPageControl*, bool& allow) { Protegido([&] { pcProfissionalChanging(allow); }); };

    // montaDados gives the page the box layout to which the map is added afterwards, so it has to
    // come before the creation of `localizacao`.
    montaDados(tsDadosProfissional);
    montaFatura(tsFatura);
    localizacao = new TPrestadorLocalizacao(this, tsDadosProfissional, tsAssinatura, edtProCEP);

    // The child lists are built the first time their tab comes to the front.
    abasFilhos = new TAbasFilhosPrestador(this);
    // Connects a button to a method of abasFilhos, skipping buttons that were not created.
    auto liga = [this](TcxButton* b, void (TAbasFilhosPrestador::*h)()) {
        if (b)
            LigaBotao(b, abasFilhos, h);
    };
    // `editar` is null for the lists without an edit button. It goes together with comEditar =
    // false in the montaLista call, and then botoes.editar is not touched.
    auto ligaLista = [liga](BotoesFilho& botoes, void (TAbasFilhosPrestador::*novo)(),
                         void (TAbasFilhosPrestador::*editar)(), void (TAbasFilhosPrestador::*excluir)()) {
        liga(botoes.novo, novo);
        if (editar)
            liga(botoes.editar, editar);
        liga(botoes.excluir, excluir);
    };
    using A = TAbasFilhosPrestador;
    // ligaLista is captured by value here and in the builders below. They run after the
    // constructor has returned, when a reference to its local lambda would be dangling. Until then
    // grdRegistros and the buttons of the list are not set.
    MontaNaPrimeiraVez({tsRegistros}, [this, ligaLista] {
        using C = cadastroPrestador::cdsProRegistro::Campo;
        grdRegistros = montaLista(tsRegistros, dsProRegistro, btnRegistro, kTelaProfissional, true);
        grdRegistros->AddColumn(C::TPPCODIGO, QStringLiteral("Código"), 70);
        grdRegistros->AddColumn(C::TPPDESCRICAO, QStringLiteral("Descrição"));
        grdRegistros->AddColumn(C::PRRORGAO, QStringLiteral("Orgão"), 90);
        grdRegistros->AddColumn(C::PRRNUMERO, QStringLiteral("Número"), 110);
        grdRegistros->AddColumn(C::PRRESTADO, QStringLiteral("Estado"), 60);
        ligaLista(btnRegistro, &A::btnNovoRegistroClick, &A::btnEditarRegistroClick, &A::btnExcluirRegistroClick);
    });
    MontaNaPrimeiraVez({tsServicos}, [this, ligaLista] {
        using C = cadastroPrestador::cdsProServico::Campo;
        grdServicos = montaLista(tsServicos, dsProServico, btnServico, kTelaProfissional, true);
        grdServicos->AddColumn(C::SERCODIGO, QStringLiteral("Código"), 70);
        grdServicos->AddColumn(C::SERSERVICO, QStringLiteral("Serviço"));
        grdServicos->AddColumn(C::SERVALOR, QStringLiteral("Valor à Pagar"), 130);
        grdServicos->AddColumn(C::SERVALORCLIENTE, QStringLiteral("Valor à Cobrar no Portal"), 170);
        ligaLista(btnServico, &A::btnNovoServicoClick, &A::btnEditarServicoClick, &A::btnExcluirServicoClick);
    });
    // A link to a núcleo is only added or removed, so there is no edit button: the last argument
    // is false and the edit handler is nullptr.
    MontaNaPrimeiraVez({tsNucleo}, [this, ligaLista] {
        using C = cadastroPrestador::cdsProNucleo::Campo;
        grdNucleos = montaLista(tsNucleo, dsProNucleo, btnNucleo, kTelaProfissional, false);
        grdNucleos->AddColumn(C::NUCCODIGO, QStringLiteral("Código"), 70);
        grdNucleos->AddColumn(C::NUCRAZAOSOCIAL, QStringLiteral("Núcleo de Serviços"));
        ligaLista(btnNucleo, &A::btnNovoNucleoClick, nullptr, &A::btnExcluirNucleoClick);
    });
    MontaNaPrimeiraVez({tsCredenciados}, [this, ligaLista] {
        using C = cadastroPrestador::cdsProCredenciadosNuc::Campo;
        grdCredenciados = montaLista(tsCredenciados, dsProCredenciados, btnCredenciado, kTelaCredenciado, false);
        grdCredenciados->AddColumn(C::PRONOME, QStringLiteral("Razão Social"));
        grdCredenciados->AddColumn(C::PROFANTASIA, QStringLiteral("Fantasia"));
        // Paints every cell of a row grey when its CREDCOORDERNADOR is 1; the column is ignored.
        // The colour 0xD4, 0xD4, 0xD4 is the #D4D4D4 of pnlCoordenador below, which serves as the
        // legend, so change both together.
        grdCredenciados->OnCustomDrawCell = [](TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
            if (g->Valor(row, C::CREDCOORDERNADOR).toInt() == 1) {
                fundo = QColor(0xD4, 0xD4, 0xD4);
                texto = Qt::black;
            }
        };
        pnlCoordenador = new QLabel(QStringLiteral("Coordenador"), tsCredenciados);
        pnlCoordenador->setObjectName(QStringLiteral("pnlCoordenador"));
        pnlCoordenador->setAutoFillBackground(true);
        pnlCoordenador->setStyleSheet(QStringLiteral("background-color: #D4D4D4; color: black; padding: 3px;"));
        // Position 1 makes the legend the second item of the page. The cast relies on montaLista
        // having given the tab a QVBoxLayout, so this must stay after that call.
        static_cast<QVBoxLayout*>(tsCredenciados->layout())->insertWidget(1, pnlCoordenador);
        ligaLista(btnCredenciado, &A::btnNovoCredenciadoClick, nullptr, &A::btnExcluirCredenciadoClick);
    });
    MontaNaPrimeiraVez({tsAdicionais}, [this, ligaLista] {
        using C = cadastroPrestador::cdsProFatAdicionalNuc::Campo;
        grdAdicionais = montaLista(tsAdicionais, dsProFatAdicional, btnAdicional, kTelaProfissional, true);
        grdAdicionais->AddColumn(C::FATDATA, QStringLiteral("Data"), 100);
        grdAdicionais->AddColumn(C::FATDESCRICAO, QStringLiteral("Descrição"));
        grdAdicionais->AddColumn(C::FATQUANTIDADE, QStringLiteral("Quantidade"), 90);
        grdAdicionais->AddColumn(C::FATVALOR, QStringLiteral("Valor"), 120);
        ligaLista(btnAdicional, &A::btnNovoAdicionalClick, &A::btnEditarAdicionalClick, &A::btnExcluirAdicionalClick);
    });
    MontaNaPrimeiraVez({tsPostoAtendimento}, [this, ligaLista] {
        using C = cadastroPrestador::cdsProPostoAtendimentoNuc::Campo;
        grdPostos = montaLista(tsPostoAtendimento, dsProPosto, btnPosto, kTelaPosto, true);
        grdPostos->AddColumn(C::PATNOME, QStringLiteral("Nome"));
        grdPostos->AddColumn(C::PATDDD, QStringLiteral("DDD"), 50);
        grdPostos->AddColumn(C::PATTELEFONE, QStringLiteral("Telefone"), 110);
        grdPostos->AddColumn(C::PATATIVO, QStringLiteral("Ativo"), 60);
        ligaLista(btnPosto, &A::btnNovoPostoClick, &A::btnEditarPostoClick, &A::btnExcluirPostoClick);
    });
    MontaNaPrimeiraVez({tsDisponibilidade}, [this, ligaLista] {
        using C = cadastroPrestador::cdsProDisponibilidade::Campo;
        // This list's buttons carry the tag 1 instead of one of the screen constants.
        grdDisponibilidade = montaLista(tsDisponibilidade, dsProDisponibilidade, btnDisponibilidade, 1, true);
        grdDisponibilidade->AddColumn(C::DescDiaSemana, QStringLiteral("Dia da semana"), 120);
        grdDisponibilidade->AddColumn(C::PADHORAINICIAL, QStringLiteral("Hora Inicial"), 90);
        grdDisponibilidade->AddColumn(C::PADHORAFINAL, QStringLiteral("Hora Final"), 90);
        grdDisponibilidade->AddColumn(C::PADINTERVALO, QStringLiteral("Intervalo"), 80);
        grdDisponibilidade->AddColumn(C::PADCAPACIDADE, QStringLiteral("Capacidade"), 90);
        grdDisponibilidade->AddColumn(C::PADDESCRICAO, QStringLiteral("Descrição"));
        ligaLista(btnDisponibilidade, &A::btnNovaDisponibilidadeClick, &A::btnEditarDisponibilidadeClick,
            &A::btnExcluirDisponibilidadeClick);
    });
    // The availability rows are read again each time their tab comes to the front, not just when
    // the grid is first built.
    connect(pcProfissional, &TPageControl::OnChange, this, [this] {
        Protegido([this] {
            if (pcProfissional->ActivePage() == tsDisponibilidade)
                tsDisponibilidadeShow();
        });
    });

    // Amounts are shown as currency; the posts' active flag as a word.
    const auto servicos = cadastroPrestador::cdsProServico::De(dmArqCadastroGeral);
    // The formats and the handler below are set on fields of the data module, not on the grids, so
    // they apply before any grid exists.
    for (qv::data::TField* f : {servicos.SERVALOR(), servicos.SERVALORCLIENTE()})
        f->SetDisplayFormat(QStringLiteral("R$ ###,###,##0.00"));
    cadastroPrestador::cdsProFatAdicionalNuc::De(dmArqCadastroGeral)
        .FATVALOR()
        ->SetDisplayFormat(QStringLiteral("R$ ###,###,##0.00"));
    // Only 1 reads "Sim"; every other value reads "Não". The handler stays on a field that the
    // form does not own, which is why the destructor takes it off.
    cadastroPrestador::cdsProPostoAtendimentoNuc::De(dmArqCadastroGeral).PATATIVO()->OnGetText
        = [](TField* f, QString& texto, bool) {
              texto = f->AsInteger() == 1 ? QStringLiteral("Sim") : QStringLiteral("Não");
          };

    // OnChanging is already installed by now, but pcProfissionalChanging lets a move to this tab
    // pass without validating anything.
    pcProfissional->SetActivePage(tsDadosProfissional);
}

// Takes the PATATIVO handler off the data module's field, which would otherwise keep code of this
// form after the form is gone. Both the dataset and the field are looked up again and may be
// missing.
TfrmProfissionalCadastro::~TfrmProfissionalCadastro()
{
    if (TClientDataSet* p = cadastro("cdsProPostoAtendimentoNuc"))
        if (TField* f = p->FindField(cadastroPrestador::cdsProPostoAtendimentoNuc::Campo::PATATIVO))
            f->OnGetText = nullptr;
}

// The dataset is read from dsDados each time and not kept in a member, so the controls and the
// code work on the same one.
TClientDataSet* TfrmProfissionalCadastro::cdsProfissional() const
{
    return dsDados->DataSet();
}

// Builds the main tab: the field panel, with the integration controls as its last entry. It also
// sets the edtPro and cbxPro members that ValidaCadastro and the event filter depend on.
void TfrmProfissionalCadastro::montaDados(QWidget* pagina)
{
    // No stretch is added at the end, unlike in montaFatura, because the map is placed below the
    // fields later.
    auto* lay = new QVBoxLayout(pagina);
    auto* campos = new QWidget(pagina);
    lay->addWidget(campos);
    chkIntegracao = new TCheckBox(QStringLiteral("Habilitar Integração com o Prestador"), pagina);
    chkIntegracao->setObjectName(QStringLiteral("chkIntegracao"));
    chkIntegracao->setToolTip(
        QStringLiteral("Este processo permitirá que o Prestador visualize os agendamentos direcionados à ele"));
    lblStatusIntegracao = new QLabel(QStringLiteral("Prestador ainda não foi  credenciado para o Quilvane"), pagina);
    lblStatusIntegracao->setObjectName(QStringLiteral("lblStatusIntegracao"));
    lblStatusIntegracao->setWordWrap(true);
    btnGerenciarIntegracao = Botao(pagina, "btnGerenciarIntegracao", QStringLiteral("Gerenciar Integração"), 1,
        &TfrmProfissionalCadastro::btnGerenciarIntegracaoClick);
    // MostraStatusIntegracao enables the button once the status is zero or more.
    btnGerenciarIntegracao->setEnabled(false);
    auto* integra = new QWidget(pagina);
    auto* li = new QHBoxLayout(integra);
    li->setContentsMargins(0, 0, 0, 0);
    li->addWidget(chkIntegracao);
    li->addWidget(lblStatusIntegracao, 1);
    li->addWidget(btnGerenciarIntegracao);

    using C = cadastroPrestador::cdsProfissional::Campo;
    // The panel is laid out on 4 columns and the spans of a row must fit in them: postal code 1,
    // address type 1 and address 2 make a full row.
    dados_ = new TPainelCampos(campos, dsDados, 4);
    // The mask of PROCNPJ below has 14 positions, which fits both a CNPJ of 14 digits and a CPF of
    // 11.
    const QStringList ufs = UnidadesFederacao();
    dados_->Campo({C::PROCODIGO, QStringLiteral("Código"), 8})
        .Campo({C::PROCNPJ, QStringLiteral("CPF/CNPJ"), 18, QStringLiteral("##############;0; ")})
        .Campo(
            {C::PROATIVO, QStringLiteral("Ativo"), 0, {}, TipoCampo::Marca, {QStringLiteral("1"), QStringLiteral("0")}})
        .Quebra()
        .Campo({C::PRONOME, QStringLiteral("Razão Social"), 60}, 2)
        .Campo({C::PROFANTASIA, QStringLiteral("Fantasia"), 60}, 2);
    // The three field names that make up one telephone row.
    struct Fone {
        QLatin1String tipo, ddd, telefone;
    };
    for (const Fone& n :
        {Fone{C::PROTIPOTELEFONE, C::PRODDD, C::PROTELEFONE}, Fone{C::PROTIPOTELEFONE2, C::PRODDD2, C::PROTELEFONE2},
            Fone{C::PROTIPOTELEFONE3, C::PRODDD3, C::PROTELEFONE3}}) {
        // The type box gets no items here; abreListas fills it when the form is shown.
        dados_->Quebra()
            .Campo({n.tipo, QStringLiteral("Tipo"), 15, {}, TipoCampo::Lista})
            .Campo({n.ddd, QStringLiteral("DDD"), 3})
            .Campo({n.telefone, QStringLiteral("Telefone"), 10});
    }
    dados_->Quebra()
        .Campo({C::PROCEP, QStringLiteral("CEP"), 9})
        .Campo({C::PROTIPOENDERECO, QStringLiteral("Tipo Endereço"), 15, {}, TipoCampo::Lista})
        .Campo({C::PROENDERECO, QStringLiteral("Endereço"), 60}, 2)
        .Quebra()
        .Campo({C::PROENDERECONUMERO, QStringLiteral("Número"), 10})
        .Campo({C::PROCOMPLEMENTO, QStringLiteral("Complemento"), 25})
        .Campo({C::PROBAIRRO, QStringLiteral("Bairro"), 25})
        .Campo({C::PROCIDADE, QStringLiteral("Cidade"), 30})
        .Quebra()
        .Campo({C::PROESTADO, QStringLiteral("Estado"), 4, {}, TipoCampo::Lista, ufs})
        .Campo({C::PROEMAIL, QStringLiteral("Email (separa emails por \",\")"), 80, {}, TipoCampo::Texto}, 3)
        .Quebra()
        .Campo({C::PROMEDICO, QStringLiteral("Médico do PCMSO"), 60}, 2)
        .Campo({C::PRONIS, QStringLiteral("NIS"), 14})
        .Campo({C::PROUNIDADEMOVEL, QStringLiteral("Unidade Móvel"), 0, {}, TipoCampo::Marca,
            {QStringLiteral("1"), QStringLiteral("0")}})
        .Quebra()
        .Campo({C::PROCOORDENADOR, QStringLiteral("Coordenador"), 0, {}, TipoCampo::Marca,
            {QStringLiteral("1"), QStringLiteral("0")}})
        .Widget(QString(), integra, 3);
    // The control pointers are fetched after Monta. Most are used later without a null check, so a
    // field that is removed or given another control type must be changed here and in
    // ValidaCadastro as well.
    dados_->Monta();
    edtProCNPJ = dados_->Controle<TDBEdit>(C::PROCNPJ);
    edtProNome = dados_->Controle<TDBEdit>(C::PRONOME);
    edtProEmail = dados_->Controle<TDBEdit>(C::PROEMAIL);
    edtProCEP = dados_->Controle<TDBEdit>(C::PROCEP);
    edtProEndereco = dados_->Controle<TDBEdit>(C::PROENDERECO);
    edtProNumero = dados_->Controle<TDBEdit>(C::PROENDERECONUMERO);
    edtProBairro = dados_->Controle<TDBEdit>(C::PROBAIRRO);
    edtProCidade = dados_->Controle<TDBEdit>(C::PROCIDADE);
    cbxProTipoEndereco = dados_->Controle<TDBComboBox>(C::PROTIPOENDERECO);
    cbxProEstado = dados_->Controle<TDBComboBox>(C::PROESTADO);
    // The code cannot be typed: btnIncluirClick starts a new row with 0.
    if (auto* c = dados_->Controle<TDBEdit>(C::PROCODIGO))
        c->setReadOnly(true);
    // eventFilter selects the whole CNPJ when its box gains the focus and checks the e-mail list
    // when that box loses it.
    for (QWidget* w : {static_cast<QWidget*>(edtProCNPJ), static_cast<QWidget*>(edtProEmail)})
        w->installEventFilter(this);
    // setChecked emits toggled too. mostrandoStatus_ is true while code sets the box, so that
    // merely showing a row does not start the server query of chkIntegracaoChange.
    connect(chkIntegracao, &QCheckBox::toggled, this, [this] {
        if (!mostrandoStatus_)
            Protegido([this] { chkIntegracaoChange(); });
    });
}

// Builds the billing tab on the same row as the main tab, using the second set of contact and
// address fields. The three finance lookups come from a module that may not exist yet.
void TfrmProfissionalCadastro::montaFatura(QWidget* pagina)
{
    auto* lay = new QVBoxLayout(pagina);
    auto* campos = new QWidget(pagina);
    lay->addWidget(campos);
    lay->addStretch(1);
    using C = cadastroPrestador::cdsProfissional::Campo;
    // Creates a lookup box that stores the `chave` of the chosen list row in `campo` of the
    // provider. `mostra` may name several list fields separated by semicolons.
    auto lookup = [this, campos](const char* nome, QLatin1String campo, TModuloDados* fin, const char* lista,
                      QLatin1String chave, const char* mostra) {
        auto* c = new TDBLookupComboBox(campos);
        c->setObjectName(QString::fromLatin1(nome));
        if (fin)
            if (TClientDataSet* l = fin->AchaDataSet(QString::fromLatin1(lista))) {
                c->SetListSource(fonte(this, l));
                c->SetKeyField(chave);
                c->SetListField(QString::fromLatin1(mostra));
            }
        c->SetDataSource(dsDados);
        c->SetDataField(campo);
        // A missing ListSource covers both cases, no finance module and no such dataset in it. The
        // box then stays bound to its field but is disabled, with the reason as its tooltip.
        if (!c->ListSource()) {
            c->setEnabled(false);
            c->setToolTip(QStringLiteral("As listas do financeiro ainda não estão disponíveis nesta versão."));
        }
        return c;
    };
    // This may be null; the lookups below are then created without a list.
    TModuloDados* fin = moduloCriado("dmArqFinanceiro");
    fatura_ = new TPainelCampos(campos, dsDados, 4);
    fatura_->Campo({C::PROCONTATO, QStringLiteral("Contato"), 60}, 2)
        .Campo({C::PROEMAIL2, QStringLiteral("Email"), 60}, 2)
        .Quebra()
        .Campo({C::PROTIPOTELEFONE4, QStringLiteral("Tipo"), 15, {}, TipoCampo::Lista})
        .Campo({C::PRODDD4, QStringLiteral("DDD"), 3})
        .Campo({C::PROTELEFONE4, QStringLiteral("Telefone"), 10})
        .Quebra()
        .Campo({C::PROCEP2, QStringLiteral("CEP"), 9})
        .Campo({C::PROTIPOENDERECO2, QStringLiteral("Tipo Endereço"), 15, {}, TipoCampo::Lista})
        .Campo({C::PROENDERECO2, QStringLiteral("Endereço"), 60}, 2)
        .Quebra()
        .Campo({C::PROENDERECONUMERO2, QStringLiteral("Número"), 10})
        .Campo({C::PROCOMPLEMENTO2, QStringLiteral("Complemento"), 25})
        .Campo({C::PROBAIRRO2, QStringLiteral("Bairro"), 25})
        .Campo({C::PROCIDADE2, QStringLiteral("Cidade"), 30})
        .Quebra()
        .Campo({C::PROESTADO2, QStringLiteral("Estado"), 4, {}, TipoCampo::Lista, UnidadesFederacao()})
        .Widget(QStringLiteral("Conta Corrente Padrão"),
            lookup("lcbContaCorrente", C::CCOCODIGO, fin, "cdsListaContaCorrente",
                nfin::cdsListaContaCorrente::Campo::CCOCODIGO, "BANCODIGO;CCODESCRICAO"))
        .Widget(QStringLiteral("Centro de Custos"),
            lookup("lcbCentroCusto", C::CCUCODIGO, fin, "cdsListaCentroCusto",
                nfin::cdsListaCentroCusto::Campo::CCUCODIGO, "CCUCODIGO;CAMINHO"))
        .Widget(QStringLiteral("Condição de Pagamento"),
            lookup("lcbCondPagamento", C::CP_CODIGO, fin, "cdsListaCondPagamento",
                nfin::cdsListaCondPagamento::Campo::CP_CODIGO, "CP_CODIGO;CP_DESCRICAO"))
        .Quebra()
        .Campo({C::FPGTO, QStringLiteral("Forma de Pagamento:"), 80}, 4);
    fatura_->Monta();
    edtProContato = fatura_->Controle<TDBEdit>(C::PROCONTATO);
    edtProEmail2 = fatura_->Controle<TDBEdit>(C::PROEMAIL2);
    // Leaving the billing e-mail or contact checks the main e-mail list.
    edtProContato->installEventFilter(this);
    edtProEmail2->installEventFilter(this);
}

// Builds the grid and buttons of a child tab, returns the grid and fills `botoes`. The names come
// from the tab: "tsRegistros" gives "grdRegistros", "btnIncRegistros", "btnAltRegistros" and
// "btnExcRegistros". The tab's object name must therefore be set already and begin with a
// two-letter prefix.
TDBGrid* TfrmProfissionalCadastro::montaLista(
    TcxTabSheet* aba, qv::data::TDataSource* dados, BotoesFilho& botoes, int tag, bool comEditar)
{
    TAbaLista::Disposicao d;
    d.botoesADireita = false;
    // The grid only shows the rows; changes go through the buttons and their handlers in
    // abasFilhos.
    d.somenteLeitura = true;
    d.espacoBotoes = 0;
    // Kept in a variable because the helper gets a bare pointer to the text; the buffer of a
    // temporary would be gone after the declaration.
    const QByteArray nome = "grd" + aba->objectName().mid(2).toLatin1();
    TAbaLista lista(aba, dados, nome.constData(), d);
    const QByteArray base = aba->objectName().mid(2).toLatin1();
    botoes.novo = lista.NovoBotao(("btnInc" + base).constData(), QStringLiteral("Novo"), tag, CorBotaoNovo());
    if (comEditar)
        botoes.editar = lista.NovoBotao(("btnAlt" + base).constData(), QStringLiteral("Editar"), tag, CorBotaoEditar());
    botoes.excluir = lista.NovoBotao(("btnExc" + base).constData(), QStringLiteral("Excluir"), tag, CorBotaoExcluir());
    return lista.grade;
}

// Returns 0 when there is no row. A newly inserted provider also gives 0 until it receives a code,
// so 0 means "not stored" to a caller.
int TfrmProfissionalCadastro::Codigo() const
{
    return temLinha(cdsProfissional()) ? cadastroPrestador::cdsProfissional(cdsProfissional()).PROCODIGO()->AsInteger()
                                       : 0;
}

// Puts the row in edit, leaving alone one that is already being edited. There must be an open
// dataset.
void TfrmProfissionalCadastro::Edita()
{
    if (!EmEdicao(cdsProfissional()))
        cdsProfissional()->Edit();
}

// Fills the type boxes of both panels and opens the finance lists. It runs on every FormShow, but
// a dataset that is already open is not read from the server again.
void TfrmProfissionalCadastro::abreListas()
{
    // The phone and address types of the registry module feed the type boxes.
    auto itens = [](TClientDataSet* ds, QLatin1String campo) {
        if (!ds->Active())
            ds->Open();
        QStringList l;
        for (ds->First(); !ds->Eof(); ds->Next())
            l << ds->FieldByName(campo)->AsString();
        // Reading the items moved the cursor to the end, so it is put back on the first row.
        ds->First();
        return l;
    };
    const QStringList telefones
        = itens(cadastro("cdsTipoTelefone"), cadastroPrestador::cdsTipoTelefone::Campo::TELDESCRICAO);
    const QStringList enderecos
        = itens(cadastro("cdsTipoEndereco"), cadastroPrestador::cdsTipoEndereco::Campo::ENDDESCRICAO);
    using C = cadastroPrestador::cdsProfissional::Campo;
    // Each panel is asked for all four fields although it holds only some of them:
    // PROTIPOTELEFONE4 is on the billing tab, the other three on the main tab. The null check
    // skips the rest.
    for (TPainelCampos* p : {dados_, fatura_})
        for (const QLatin1String c :
            {C::PROTIPOTELEFONE, C::PROTIPOTELEFONE2, C::PROTIPOTELEFONE3, C::PROTIPOTELEFONE4})
            if (auto* cb = p->Controle<TDBComboBox>(c))
                cb->SetItems(telefones);
    for (TPainelCampos* p : {dados_, fatura_})
        for (const QLatin1String c : {C::PROTIPOENDERECO, C::PROTIPOENDERECO2})
            if (auto* cb = p->Controle<TDBComboBox>(c))
                cb->SetItems(enderecos);
    // The parameter name is taken from cdsListaContaCorrente and used for all three lists, so each
    // of them must have a parameter with that name.
    if (TModuloDados* fin = moduloCriado("dmArqFinanceiro"))
        for (const char* n : {"cdsListaContaCorrente", "cdsListaCentroCusto", "cdsListaCondPagamento"})
            if (TClientDataSet* l = fin->AchaDataSet(QString::fromLatin1(n)))
                if (!l->Active()) {
                    // Every one of these lists is read for the customer.
                    l->Params().ParamByName(nfin::cdsListaContaCorrente::Param::CLICODIGO).SetValue(Sessao.CliCodigo);
                    l->Open();
                }
}

// The lists are loaded after the base class has done its part and on each showing, so the
// constructor does not read them.
void TfrmProfissionalCadastro::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    TBusyCursor cursor;
    abreListas();
    localizacao->CarregaCertificadosA3();
}

// Closes the dataset, sets the parameters and opens it again. TIPOPARAMETRO tells which criterion
// counts: item 0 sends 1 (code), item 1 sends 2 (name) and item 2 sends 3 (CNPJ). The parameters
// of the other criteria keep the values of earlier searches.
void TfrmProfissionalCadastro::btnPesquisarClick(QObject*)
{
    const cadastroPrestador::cdsProfissional ds(cdsProfissional());
    TBusyCursor cursor;
    ds->Close();
    ds.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    ds.Params().CLICODIGO().SetValue(Sessao.CliCodigo);
    switch (cbxTipoPesquisa->currentIndex()) {
    case 0:
        ds.Params().TIPOPARAMETRO().SetValue(1);
        ds.Params().PROCODIGO().SetValue(TextoComoCodigo(edtPesquisa->Text()));
        break;
    case 2:
        ds.Params().TIPOPARAMETRO().SetValue(3);
        // The CNPJ goes through SomenteNumeros, as in btnIncluirClick, so both searches send it in
        // the same form.
        ds.Params().PROCNPJ().SetValue(SomenteNumeros(edtPesquisa->Text()));
        break;
    // Serves item 1 and also an index of -1, when nothing is selected.
    default:
        ds.Params().TIPOPARAMETRO().SetValue(2);
        ds.Params().PRONOME().SetValue(edtPesquisa->Text());
        break;
    }
    ds->Open();
}

// Asks for the CNPJ data first, looks for providers that already have that CNPJ, and only then
// inserts a row and fills it from the answer. Answering yes to the question leaves the found
// providers in the grid and inserts nothing.
void TfrmProfissionalCadastro::btnIncluirClick(QObject* sender)
{
    using P = cadastroPrestador::cdsProfissional::Param;
    const cadastroPrestador::cdsProfissional ds(cdsProfissional());
    TDadosCNPJ cli;
    ConsultaCNPJ(cli); // confirmed or not, what it left is used
    const QString cnpj = SomenteNumeros(cli.CNPJ);
    // Without a CNPJ there is nothing to compare, so the insertion goes on with whatever data
    // there is.
    if (!cnpj.trimmed().isEmpty()) {
        Reabre(ds,
            {{P::NUCCODIGO, Sessao.NucCodigo}, {P::CLICODIGO, Sessao.CliCodigo}, {P::TIPOPARAMETRO, 3},
                {P::PROCNPJ, cnpj}});
        if (!ds->IsEmpty()
            && MsgConfirma(QStringLiteral("Existe %1 prestador(s) cadastrado com esse CNPJ, deseja visualizar?")
                               .arg(ds->RecordCount())))
            return;
    }
    // A row can only be inserted into an open dataset. If the CNPJ search above already opened it,
    // that result is kept; otherwise it is opened by code (type 1) with code 0.
    if (!ds->Active())
        Reabre(ds,
            {{P::NUCCODIGO, Sessao.NucCodigo}, {P::CLICODIGO, Sessao.CliCodigo}, {P::TIPOPARAMETRO, 1},
                {P::PROCODIGO, 0}});
    // The base class starts the insertion, so this call must come before the assignments below,
    // which write to the new row.
    TfrmPadraoCadastro::btnIncluirClick(sender);
    ds.PROCODIGO()->SetValue(0);
    ds.PROATIVO()->SetValue(1);
    ds.CLICODIGO()->SetValue(Sessao.CliCodigo);
    ds.PROTIPOAGENDA()->SetValue(2);
    ds.PROCNPJ()->SetValue(cnpj);
    ds.PRONOME()->SetValue(cli.RazaoSocial);
    ds.PROFANTASIA()->SetValue(cli.Fantasia);
    ds.PROTIPOTELEFONE()->SetValue(QStringLiteral("Comercial"));
    // Expects the area code in parentheses at the start: "(11) 3456-7890" gives "11" from
    // positions 1 and 2, and the text from position 3 on, ") 3456-7890", gives "34567890". An
    // empty telephone leaves both empty.
    ds.PRODDD()->SetValue(cli.Telefone.mid(1, 2));
    ds.PROTELEFONE()->SetValue(SomenteNumeros(cli.Telefone.mid(3)));
    // The first word of the address names its type ("R" is "Rua").
    const QString endereco = cli.Endereco;
    // For "R DAS FLORES" this is 1: "R" becomes the type "Rua" and "DAS FLORES" the address.
    // Without a blank it is -1, the whole text is tried as the type and the address stays empty.
    const int branco = endereco.indexOf(QLatin1Char(' '));
    QString palavra = NomeProprio(branco < 0 ? endereco : endereco.left(branco));
    if (palavra == QLatin1String("R"))
        palavra = QStringLiteral("Rua");
    QString tipo;
    if (!palavra.isEmpty()) {
        // This is the cdsTipoEndereco of dmArqConsulta, not the one of the registry module that
        // feeds the type boxes, so filtering it does not disturb them.
        const auto tipos = consultaPrestador::cdsTipoEndereco::De(dmArqConsulta);
        tipos->Close();
        tipos->Open();
        // The first type that begins with the word is taken: "Rua" filters with like 'Rua%'.
        // Apostrophes are doubled so that one inside the word does not end the quoted text of the
        // filter.
        QString literal = palavra + QLatin1Char('%');
        literal.replace(QLatin1Char('\''), QStringLiteral("''"));
        tipos->SetFilter(QStringLiteral("ENDDESCRICAO like '%1'").arg(literal));
        tipos->SetFiltered(true);
        tipos->First();
        if (!tipos->IsEmpty())
            tipo = tipos.ENDDESCRICAO()->AsString();
        // The dataset belongs to a shared module, so the filter is removed once the value has been
        // read.
        tipos->SetFiltered(false);
        tipos->SetFilter(QString());
    }
    // Empty when no type matched. ValidaCadastro then refuses the row until the user picks one.
    ds.PROTIPOENDERECO()->SetValue(tipo);
    ds.PROENDERECO()->SetValue(branco < 0 ? QString() : endereco.mid(branco).trimmed());
    ds.PROENDERECONUMERO()->SetValue(cli.Numero);
    ds.PROCOMPLEMENTO()->SetValue(cli.Complemento);
    ds.PROBAIRRO()->SetValue(cli.Bairro);
    ds.PROCIDADE()->SetValue(cli.Cidade);
    ds.PROESTADO()->SetValue(cli.UF);
    ds.PROCEP()->SetValue(cli.CEP);
    editaLinha();
}

// Whether the row may be altered is left to the base class; the screen is prepared only if the row
// really went into edit.
void TfrmProfissionalCadastro::btnAlterarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnAlterarClick(sender);
    if (EmEdicao(cdsProfissional()))
        editaLinha();
}

// The common end of inserting and altering: brings pictures, certificate, tab and integration
// status in line with the row now being edited. The status is refreshed explicitly because the
// OnChange handler deals only with tsDisponibilidade.
void TfrmProfissionalCadastro::editaLinha()
{
    localizacao->MostraImagensCertificado();
    pcProfissional->SetActivePage(tsDadosProfissional);
    tsDadosProfissionalShow();
}

// Derives the check box and the status from CLICODIGOINTEGRA: null means not integrated and is
// shown as -2, any other value is passed on as the status.
void TfrmProfissionalCadastro::tsDadosProfissionalShow()
{
    const cadastroPrestador::cdsProfissional ds(cdsProfissional());
    const bool integrado = temLinha(ds) && !ds.CLICODIGOINTEGRA()->IsNull();
    // Keeps the toggled handler from taking this setChecked for a click by the user.
    mostrandoStatus_ = true;
    chkIntegracao->setChecked(integrado);
    mostrandoStatus_ = false;
    MostraStatusIntegracao(integrado ? ds.CLICODIGOINTEGRA()->AsInteger() : -2);
}

// Shows one of three states: -1 means the provider is not available for integration, zero or more
// is the integration code and enables the manage button, and any other value, such as -2, clears
// the text.
void TfrmProfissionalCadastro::MostraStatusIntegracao(int status)
{
    StatusIntegracao = status;
    if (status == -1) {
        // The site address comes from the environment; if the variable is not set, the message
        // simply ends after the text.
        const QString site = qEnvironmentVariable("QUILVANE_URL_SITE");
        lblStatusIntegracao->setText(
            QStringLiteral("O prestador não está disponível para integração. Indique o download "
                           "do Quilvane através de nosso site ")
            + site);
        lblStatusIntegracao->setStyleSheet(QStringLiteral("color: #BF360C;"));
        btnGerenciarIntegracao->setEnabled(false);
    } else if (status >= 0) {
        lblStatusIntegracao->setText(
            QStringLiteral("Integração habilitada para este Prestador. Agora ele poderá receber "
                           "dados destinados à ele."));
        lblStatusIntegracao->setStyleSheet(QStringLiteral("color: #2E7D32;"));
        btnGerenciarIntegracao->setEnabled(true);
    } else {
        lblStatusIntegracao->clear();
        btnGerenciarIntegracao->setEnabled(false);
    }
}

// Reacts to a click on the check box. Ticking it in edit asks the server whether the provider's
// CNPJ belongs to a customer and, if so, puts that customer's code in the row.
void TfrmProfissionalCadastro::chkIntegracaoChange()
{
    const cadastroPrestador::cdsProfissional ds(cdsProfissional());
    // Outside edit nothing is written; the text just shows what the row already holds, or -1 when
    // it holds no code.
    if (!EmEdicao(ds)) {
        const bool tem = temLinha(ds) && !ds.CLICODIGOINTEGRA()->IsNull();
        MostraStatusIntegracao(tem ? ds.CLICODIGOINTEGRA()->AsInteger() : -1);
        return;
    }
    if (!chkIntegracao->isChecked()) {
        MostraStatusIntegracao(-2);
        return;
    }
    // getClienteQuilvane answers in two ways: its result tells whether a customer was found, and
    // the code comes back through `codigo`. The inner block ends the proxy and the busy cursor as
    // soon as the answer is there.
    int codigo = 0;
    bool cliente = false;
    {
        TBusyCursor cursor;
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        cliente = proxy.getClienteQuilvane(ds.PROCNPJ()->AsString(), codigo);
    }
    if (cliente) {
        // The code is only placed in the row being edited; it reaches the server when the provider
        // is saved.
        ds.CLICODIGOINTEGRA()->SetAsInteger(codigo);
        MostraStatusIntegracao(codigo);
    } else {
        // Unticking emits toggled, which would run this method again, so the flag is raised around
        // it. The text for -1 then explains why the tick disappeared.
        mostrandoStatus_ = true;
        chkIntegracao->setChecked(false);
        mostrandoStatus_ = false;
        MostraStatusIntegracao(-1);
    }
}

// The target is set before the search, and the search runs before the window opens, so the user
// sees it already filled. The button is enabled only while the status is zero or more.
void TfrmProfissionalCadastro::btnGerenciarIntegracaoClick(QObject*)
{
    const cadastroPrestador::cdsProfissional ds(cdsProfissional());
    TfrmIntegracaoGerenciar frm(this);
    frm.DefineDestino(ds.PRONOME()->AsString(), ds.CLICODIGOINTEGRA()->AsInteger());
    frm.btnPesquisarClick(nullptr);
    frm.ShowModal();
}

// Checks the main e-mail list, whichever of the three watched boxes lost the focus. It does
// nothing when there is neither a row nor an edit in progress.
void TfrmProfissionalCadastro::edtProEmailExit()
{
    const cadastroPrestador::cdsProfissional ds(cdsProfissional());
    if (!temLinha(ds) && !EmEdicao(ds))
        return;
    const QString emails = edtProEmail->text();
    // An empty list is accepted here; ValidaCadastro demands it on saving. A trailing comma, as in
    // "a,", does count: split yields "a" and an empty part, and both are examined.
    if (emails.isEmpty())
        return;
    // Every part is examined, untrimmed, so several boxes may follow one another.
    for (const QString& parte : emails.split(QLatin1Char(',')))
        if (!ValidaEmail(parte)) {
            MsgInformacao(QStringLiteral("Email \"%1\" inválido.").arg(parte));
            edtProEmail->setFocus(Qt::OtherFocusReason);
        }
}

// Watches the focus of the boxes that montaDados and montaFatura registered. The events are not
// consumed: each goes on to the base class, so the controls behave as usual.
bool TfrmProfissionalCadastro::eventFilter(QObject* o, QEvent* e)
{
    // Boxes also lose the focus while the form is being hidden, and no message should appear then.
    if (e->type() == QEvent::FocusOut && isVisible()) {
        if (o == edtProEmail || o == edtProEmail2 || o == edtProContato)
            Protegido([this] { edtProEmailExit(); });
    } else if (e->type() == QEvent::FocusIn && o == edtProCNPJ) {
        edtProCNPJ->selectAll();
    }
    return TfrmPadraoCadastro::eventFilter(o, e);
}

// Checks what the controls show, not the dataset, and stops at the first problem with a message
// and the focus on the control. comNucleo is false where a missing núcleo is acceptable: on
// leaving the main tab, since the núcleo tab can only be reached afterwards, and when
// btnGravarClick will link one itself.
bool TfrmProfissionalCadastro::ValidaCadastro(bool comNucleo)
{
    // Understands line edits and combo boxes, and text of blanks only is empty. Any other control,
    // or a null one, counts as empty and blocks the save.
    auto vazio = [](QWidget* w) {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->text().trimmed().isEmpty();
        if (auto* c = qobject_cast<QComboBox*>(w))
            return c->currentText().trimmed().isEmpty();
        return true;
    };
    // A control and the message shown when it is empty. The text is decoded as UTF-8, so accents
    // in the literals need this source to be kept in that encoding.
    struct Verificacao {
        QWidget* controle;
        const char* texto;
    };
    const QString cnpj = SomenteNumeros(edtProCNPJ->text());
    const Verificacao lista[] = {
        {edtProNome, "Nome Inválido"},
        {edtProCNPJ, "CPF/CNPJ Inválido"},
    };
    for (const Verificacao& v : lista)
        if (vazio(v.controle)) {
            MsgInformacao(QString::fromUtf8(v.texto));
            v.controle->setFocus(Qt::OtherFocusReason);
            return false;
        }
    // Either document will do: the number is refused only if it is valid neither as a CNPJ nor as
    // a CPF.
    if (!ValidaCNPJ(cnpj) && !ValidaCPF(cnpj)) {
        MsgInformacao(QStringLiteral("CPF/CNPJ Inválido"));
        edtProCNPJ->setFocus(Qt::OtherFocusReason);
        return false;
    }
    const Verificacao endereco[] = {
        {edtProEmail, "Email inválido"},
        {edtProCEP, "CEP inválido"},
        {cbxProTipoEndereco, "Tipo de Endereço inválido"},
        {edtProEndereco, "Endereço inválido"},
        {edtProNumero, "Número do endereço inválido"},
        {edtProBairro, "Bairro inválido"},
        {edtProCidade, "Cidade inválida"},
        {cbxProEstado, "Estado inválido"},
    };
    for (const Verificacao& v : endereco)
        if (vazio(v.controle)) {
            MsgInformacao(QString::fromUtf8(v.texto));
            // Saving can start from another tab, and a control on a hidden page cannot show the
            // focus. Going to the main tab is let through by pcProfissionalChanging, so this does
            // not start another validation.
            pcProfissional->SetActivePage(tsDadosProfissional);
            v.controle->setFocus(Qt::OtherFocusReason);
            return false;
        }
    // A closed list is treated like an empty one.
    if (comNucleo) {
        const auto nuc = cadastroPrestador::cdsProNucleo::De(dmArqCadastroGeral);
        if (!nuc->Active() || nuc->IsEmpty()) {
            MsgInformacao(QStringLiteral("Favor informe o Núcleo de Serviços do profissional!"));
            pcProfissional->SelectPageByUser(tsNucleo);
            return false;
        }
    }
    return true;
}

// Decides whether the user may leave the current tab. The row must validate and be stored without
// pending changes, because the child lists hang on the provider's code.
void TfrmProfissionalCadastro::pcProfissionalChanging(bool& allowChange)
{
    // Back to the main tab is always allowed; any other tab needs a stored provider.
    if (pcProfissional->ChangingTo() == tsDadosProfissional)
        return;
    // false, because the provider must be able to reach the núcleo tab to get its first núcleo.
    if (!ValidaCadastro(false)) {
        allowChange = false;
        return;
    }
    NormalizaEdits();
    // OnChanging is installed in the constructor before abasFilhos exists, hence the test.
    if (abasFilhos)
        abasFilhos->gravaSeAlterado();
    const cadastroPrestador::cdsProfissional ds(cdsProfissional());
    // Refused by the server: the provider stays on its main tab, still pending.
    if (ds->ChangeCount() > 0) {
        allowChange = false;
        return;
    }
    // Storing may have ended the edit, so it is resumed and the fields of the other tabs can be
    // changed.
    if (!EmEdicao(ds) && temLinha(ds))
        ds->Edit();
}

// Saves the provider and, if it has no núcleo while the user has exactly one, links that one. With
// one núcleo the check for it is waived; with two, ValidaCadastro(true) stops and sends the user
// to the núcleo tab.
void TfrmProfissionalCadastro::btnGravarClick(QObject* sender)
{
    const cadastroPrestador::cdsProfissional ds(cdsProfissional());
    const auto nuc = cadastroPrestador::cdsProNucleo::De(dmArqCadastroGeral);
    const principalPrestador::cdsUsuNucleo nucleosUsuario(dmArqMain->cdsUsuNucleo);
    const bool semNucleo = !nuc->Active() || nuc->IsEmpty();
    const bool automatico
        = semNucleo && nucleosUsuario && nucleosUsuario->Active() && nucleosUsuario->RecordCount() == 1;
    if (!ValidaCadastro(!automatico))
        return;
    TfrmPadraoCadastro::btnGravarClick(sender);
    // The link is made only for a provider that was really stored: pending changes mean the save
    // did not go through, and without a row there is nothing to link.
    if (!automatico || ds->ChangeCount() > 0 || !temLinha(ds))
        return;
    ds->ApplyUpdates(0);
    // The user's only núcleo is linked on the way.
    if (!EmEdicao(ds))
        ds->Edit();
    // The provider has to be stored by this point. A new row starts with PROCODIGO 0, and the link
    // takes its code from that field.
    nuc->Append();
    nuc.NUCCODIGO()->SetAsInteger(nucleosUsuario.NUCCODIGO()->AsInteger());
    nuc.NUCRAZAOSOCIAL()->SetAsString(nucleosUsuario.NUCRAZAOSOCIAL()->AsString());
    nuc.PROCODIGO()->SetAsInteger(ds.PROCODIGO()->AsInteger());
    nuc->Post();
    // Both rows are posted before the updates are sent; nuc gets no ApplyUpdates of its own here,
    // so the link counts on the provider's call. The 0 means that no error is tolerated.
    if (EmEdicao(ds))
        ds->Post();
    ds->ApplyUpdates(0);
}

// Lets the user pick a spreadsheet, hands it to the import with the session's customer and núcleo,
// and refreshes the search on success.
void TfrmProfissionalCadastro::btnImportarClick(QObject*)
{
    const QString arquivo = QFileDialog::getOpenFileName(
        this, QStringLiteral("Importar"), QString(), QStringLiteral("Planilhas (*.xls *.xlsx)"));
    // The dialog returns an empty name when it is cancelled.
    if (arquivo.isEmpty())
        return;
    // The import lives in the registry library, which links this one: by name.
    qv::contratos::cadastro::ImportacaoPrestadores importacao;
    importacao.CLICODIGO = Sessao.CliCodigo;
    importacao.NUCCODIGO = Sessao.NucCodigo;
    importacao.ARQUIVO = arquivo;
    // Tested separately so that an import that is not available does not end in the error message
    // meant for a failed one.
    if (!qv::contratos::Disponivel<qv::contratos::cadastro::ImportacaoPrestadores>()) {
        qv::contratos::Chama(importacao); // tells the user it is not available
        return;
    }
    if (qv::contratos::Chama(importacao)) {
        // Replaces the user's last search with one by name and empty text, so that an old
        // criterion does not hide the imported providers.
        cbxTipoPesquisa->SetItemIndex(1); // "Nome/Fantasia"
        edtPesquisa->setText(QString());
        btnPesquisarClick(btnPesquisar);
        MsgInformacao(QStringLiteral("Planilha importada com sucesso."));
    } else {
        // RETORNO is part of the request object and carries the reason back from the import.
        MensagemErro(QStringLiteral("Problemas na importação.\r\n") + importacao.RETORNO, QStringLiteral("Atenção"));
    }
}

// Reads the availability of the current provider. pcProfissionalChanging has already made sure
// that the row is stored, so the code used here belongs to a provider the server knows.
void TfrmProfissionalCadastro::tsDisponibilidadeShow()
{
    TBusyCursor cursor;
    Reabre(cadastro("cdsProDisponibilidade"),
        {{cadastroPrestador::cdsProDisponibilidade::Param::PROCODIGO,
            cadastroPrestador::cdsProfissional(cdsProfissional()).PROCODIGO()->AsInteger()}});
}
