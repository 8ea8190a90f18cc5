/*
 * Runs the client company register: a searchable, coloured list and a maintenance side with inner
 * tabs, both working on the one company dataset that empresa() returns and whose fields
 * CamposEmpresa() hands out. A search or a new CNPJ reopens that dataset with other parameters,
 * the handlers then write straight into its fields, and the save handler checks the values before
 * the base class stores them. Handlers that write to the record outside an insert must first put
 * the dataset in edit state. The company code is 0 until the first save, which is how a new
 * company is told from a stored one. Company status and type are locked on screen, and unlocking
 * them on a stored company takes the master user and a logged reason.
 */
#include "registry/cliente/clientecadastro.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/cep/consultacep.h"
#include "core/contratos/administracao.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/painelcampos.h"
#include "core/registro/telas.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/documentos.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/pagecontrol.h"
#include "registry/cliente/abaslista.h"
#include "registry/cliente/analiseativa.h"
#include "registry/cliente/contatos.h"
#include "registry/cliente/dadosmedicos.h"
#include "registry/cliente/documentos.h"
#include "registry/cliente/faturamento.h"
#include "registry/cliente/importacao.h"
#include "registry/cliente/portalweb.h"
#include "registry/cliente/postostrabalho.h"
#include "registry/cliente/prestadores.h"
#include "registry/cnpj/cliente.h"
#include "registry/cnpj/clienteinputcnpj.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"
#include "registry/nucleo/logo.h"
#include "registry/pesquisas/cnaepesquisa.h"
#include "registry/pesquisas/empresapesquisa.h"
#include "registry/pesquisas/terceiropesquisa.h"
#include "registry/profissional/comum.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScopeGuard>
#include <QVBoxLayout>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
using qv::data::TField;
namespace nomesConsulta = catalogo::ArqConsulta;
namespace nomesEmpresa = catalogo::ArqAdmCadEmpresa;
namespace nomesGeral = catalogo::ArqCadastroGeral;

TfrmClienteCadastro* frmClienteCadastro = nullptr;

namespace {

// The list's colour of an inactive company (the types' colours are the company
// search's, TfrmEmpresaPesquisa::CorTipoEmpresa).
const QColor kCorEmpresaInativa(255, 204, 188);

using qv::registry::cliente::CamposEmpresa;
using qv::registry::cliente::empresa;

// The company's address fields of one kind: "LOC" (the location), "COR" (for
// mail) or "COB" (for billing).
struct CamposEndereco {
    // The member order matters: endereco() fills this struct by position and every member has the
    // same type, so two fields swapped in a list there would compile and silently write, say, the
    // city into the district.
    TField *cep, *tipo, *logradouro, *numero, *complemento, *bairro, *cidade, *estado;
};

// Maps a suffix to the eight fields of that address, so the CEP lookup, the copy buttons and the
// filling of a new company can share one piece of code. A suffix other than "COR" and "COB" falls
// through to the location fields, so a mistyped one would write over the location address.
CamposEndereco endereco(const QString& sufixo)
{
    const auto e = CamposEmpresa();
    if (sufixo == QLatin1String("COR"))
        return {e.EMPENDCEPCOR(), e.EMPENDTIPOCOR(), e.EMPENDCOR(), e.EMPENDNUMEROCOR(), e.EMPENDCOMPCOR(),
            e.EMPENDBAIRROCOR(), e.EMPENDCIDADECOR(), e.EMPENDESTADOCOR()};
    if (sufixo == QLatin1String("COB"))
        return {e.EMPENDCEPCOB(), e.EMPENDTIPOCOB(), e.EMPENDCOB(), e.EMPENDNUMEROCOB(), e.EMPENDCOMPCOB(),
            e.EMPENDBAIRROCOB(), e.EMPENDCIDADECOB(), e.EMPENDESTADOCOB()};
    return {e.EMPENDCEPLOC(), e.EMPENDTIPOLOC(), e.EMPENDLOC(), e.EMPENDNUMEROLOC(), e.EMPENDCOMPLOC(),
        e.EMPENDBAIRROLOC(), e.EMPENDCIDADELOC(), e.EMPENDESTADOLOC()};
}

// Both states count as editing. Callers test this before Edit() so that a record being inserted
// stays an insert and a record already in edit is left as it is.
bool editandoCliente(TClientDataSet* ds)
{
    return ds->State() == DataSetState::Edit || ds->State() == DataSetState::Insert;
}

// Runs `f` on Enter (and on a double click for labels) of a widget.
class Gatilho : public QObject {
public:
    // The trigger is a child of the widget it watches, so it is freed with that widget and callers
    // can drop the pointer that new returns.
    Gatilho(QObject* alvo, QEvent::Type tipo, std::function<void()> f) : QObject(alvo), tipo_(tipo), f_(std::move(f))
    {
        alvo->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Other event types go on to the widget untouched; returning true here would swallow its
        // painting and typing.
        if (e->type() != tipo_)
            return false;
        if (tipo_ == QEvent::KeyPress) {
            const int k = static_cast<QKeyEvent*>(e)->key();
            // Qt reports the main Enter key and the keypad one as different keys, so both are
            // tested. Every other key is passed on, otherwise nothing could be typed in the field.
            if (k != Qt::Key_Return && k != Qt::Key_Enter)
                return false;
        }
        TfrmPadrao::Protegido(f_);
        // An Enter that ran the action is consumed, so it does not also reach the edit or whatever
        // the window does on Enter. A double click is passed on to the label after the action.
        return tipo_ == QEvent::KeyPress;
    }

private:
    QEvent::Type tipo_;
    std::function<void()> f_;
};

// Builds one legend entry, a small coloured square followed by its text, and returns it without
// placing it; the caller adds it to the legend's layout.
QWidget* legenda(QWidget* parent, const QString& texto, const QColor& cor)
{
    auto* w = new QWidget(parent);
    auto* l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 8, 0);
    auto* q = new QLabel(w);
    q->setFixedSize(14, 14);
    // A label does not paint its background by default, so without this the palette colour set
    // below would not show.
    q->setAutoFillBackground(true);
    QPalette p = q->palette();
    p.setColor(QPalette::Window, cor);
    q->setPalette(p);
    q->setFrameShape(QFrame::Box);
    l->addWidget(q);
    l->addWidget(new QLabel(texto, w));
    return w;
}

} // namespace

// Builds the screen in code. Members belonging to tabs registered with MontaNaPrimeiraVez, such as
// abaContatos or abaPostos, are assigned when one of their tabs first comes to the front, so code
// that runs earlier must not count on them. A group of tabs sharing one builder, such as work
// posts and "Cargo", is built together.
TfrmClienteCadastro::TfrmClienteCadastro(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    using C = nomesEmpresa::cdsEmpresa::Campo;
    setObjectName(QStringLiteral("frmClienteCadastro"));
    frmClienteCadastro = this;
    SetCaption(QStringLiteral("Cadastro - Clientes"));
    SetTag(3001001);
    resize(1100, 720);
    for (QObject* b :
        {static_cast<QObject*>(btnIncluir), static_cast<QObject*>(btnAlterar), static_cast<QObject*>(btnExcluir)})
        qv::ui::SetTag(b, 3001001);
    dsDados->SetDataSet(empresa());
    // The order of these items is a contract with btnPesquisarClick, which chooses the search by
    // index: 0 is the code, 2 the trade name, 3 the CNPJ, and 1 falls in its default branch as the
    // company name. An item added or moved here needs the same change there.
    cbxTipoPesquisa->SetItems(
        {QStringLiteral("Código"), QStringLiteral("Razão Social"), QStringLiteral("Fantasia"), QStringLiteral("CNPJ")});
    cbxTipoPesquisa->setCurrentIndex(1);

    cxGridDados->AddColumn(C::EMPCODIGO, QStringLiteral("Código"), 70);
    cxGridDados->AddColumn(C::EMPCNPJ, QStringLiteral("CNPJ"), 130);
    cxGridDados->AddColumn(C::EMPRAZAOSOCIAL, QStringLiteral("Razão Social"), 380);
    cxGridDados->AddColumn(C::EMPFANTASIA, QStringLiteral("Fantasia"), 260);
    // These two columns are not shown; they bring the status and type to the grid, and the row
    // colouring below reads them by field name.
    for (const QLatin1String oculta : {C::EMPATIVA, C::TPEEMPRESA}) {
        qv::ui::TGridColumn c;
        c.FieldName = oculta;
        c.Visible = false;
        cxGridDados->AddColumn(c);
    }
    cxGridDados->OnCustomDrawCell = [](qv::ui::TDBGrid* g, int row, int, QColor& fundo, QColor& texto) {
        const QColor cor = CorLinha(g->Valor(row, C::EMPATIVA), g->Valor(row, C::TPEEMPRESA));
        // An invalid colour means the row has no colour of its own and keeps the grid's normal
        // look. On a coloured row the text is forced to black, which also replaces the text colour
        // the grid had chosen.
        if (cor.isValid()) {
            fundo = cor;
            texto = Qt::black;
        }
    };
    // The legend under the list.
    auto* leg = PainelPadrao(pnlGrade, "pnlLegenda");
    auto* ll = new QHBoxLayout(leg);
    ll->setContentsMargins(0, 4, 0, 0);
    ll->addWidget(legenda(leg, QStringLiteral("Administradas"), TfrmEmpresaPesquisa::CorTipoEmpresa(1)));
    ll->addWidget(legenda(leg, QStringLiteral("Avulsas"), TfrmEmpresaPesquisa::CorTipoEmpresa(2)));
    ll->addWidget(legenda(leg, QStringLiteral("Balcão"), TfrmEmpresaPesquisa::CorTipoEmpresa(3)));
    ll->addWidget(legenda(leg, QStringLiteral("Terceiras"), TfrmEmpresaPesquisa::CorTipoEmpresa(4)));
    ll->addWidget(legenda(leg, QStringLiteral("Inativas"), kCorEmpresaInativa));
    ll->addWidget(legenda(leg, QStringLiteral("Em análise"), QColor(225, 190, 231)));
    ll->addStretch(1);
    pnlGrade->layout()->addWidget(leg);

    // Maintenance: the stamp button beside "Gravar" and "Cancelar", the inner tabs.
    btnLerAssinatura = Botao(pnlManutBotoes, "btnLerAssinatura", QStringLiteral("Assinatura"), 1,
        &TfrmClienteCadastro::btnLerAssinaturaClick);
    // Position 0 puts the stamp button before the buttons the base form already placed there.
    if (auto* lb = qobject_cast<QBoxLayout*>(pnlManutBotoes->layout()))
        lb->insertWidget(0, btnLerAssinatura);
    // The cast takes for granted that a layout already on the panel is a box layout, because the
    // page control is added with a stretch factor. A panel that has no layout gets a vertical one.
    auto* lm
        = pnlManutencao->layout() ? static_cast<QBoxLayout*>(pnlManutencao->layout()) : new QVBoxLayout(pnlManutencao);
    pcCliente = new qv::ui::TPageControl(pnlManutencao);
    pcCliente->setObjectName(QStringLiteral("pcCliente"));
    lm->addWidget(pcCliente, 1);
    auto aba = [this](const char* nome, const QString& titulo, int tag) {
        auto* t = new qv::ui::TcxTabSheet(pcCliente, titulo);
        t->setObjectName(QLatin1String(nome));
        // A tag of 0 stands for "no tag" in the calls below, and the sheet then keeps whatever tag
        // it was created with.
        if (tag)
            t->SetTag(tag);
        return t;
    };
    tsDadosGerais = aba("tsDadosGerais", QStringLiteral("Dados Gerais"), 0);
    tsEnderecos = aba("tsEnderecos", QStringLiteral("Endereços e Faturamento"), 0);
    tsContatos = aba("tsContatos", QStringLiteral("Contatos"), 0);
    tsDadosAdmMedicos = aba("tsDadosAdmMedicos", QStringLiteral("Dados Adm. e Médicos"), 0);
    tsDadosFinanceiro = aba("tsDadosFinanceiro", QStringLiteral("Dados Financeiro"), 0);
    tsPortalWeb = aba("tsPortalWeb", QStringLiteral("Portal WEB"), 0);
    tsExames = aba("tsExames", QStringLiteral("Exames"), 0);
    tsAnaliseAtiva = aba("tsAnaliseAtiva", QStringLiteral("Análise de Risco Ativa"), 0);
    tsPostoTrabalho = aba("tsPostoTrabalho", QStringLiteral("Postos de Trabalho"), 3001005);
    tsPrestadores = aba("tsPrestadores", QStringLiteral("Prestadores"), 3001006);
    tsPrestadorExame = aba("tsPrestadorExame", QStringLiteral("Prestador <> Exame"), 0);
    tsCargo = aba("tsCargo", QStringLiteral("Cargo"), 3001003);
    tsAdicionais = aba("tsAdicionais", QStringLiteral("Adicionais de Faturamento"), 3001007);
    tsFatFixo = aba("tsFatFixo", QStringLiteral("Faturamento Recorrente"), 3001008);
    tsServicos = aba("tsServicos", QStringLiteral("Serviços"), 0);
    tsDocumentos = aba("tsDocumentos", QStringLiteral("Documentos"), 3001011);
    tsContFaturamento = aba("tsContFaturamento", QStringLiteral("Controle de Faturamento"), 3001013);
    tsPAtendimento = aba("tsPAtendimento", QStringLiteral("Posto de Atendimento"), 0);
    tsMovimentacao = aba("tsMovimentacao", QStringLiteral("Movimentação"), 3001016);
    tsGrupoFaturamento = aba("tsGrupoFaturamento", QStringLiteral("Grupo de Faturamento"), 3001021);
    tsVendedores = aba("tsVendedores", QStringLiteral("Vendedores responsáveis"), 3001022);
    tsAtendExternos = aba("tsAtendExternos", QStringLiteral("Atendimentos Externos"), 0);

    montaDadosGerais();
    montaEnderecos();
    montaDadosFinanceiro();
    montaMovimentacao();
    // This tab is built with the form and not on first show, because btnGravarClick passes
    // rgMedico as the field to focus when the coordinating doctor is invalid, and that can happen
    // before the user has opened the tab.
    abaDadosMedicos = new TAbaDadosMedicos(this, tsDadosAdmMedicos);
    rgMedico = abaDadosMedicos->rgMedico;
    rgValLiberacao = abaDadosMedicos->rgValLiberacao;
    // The other tabs are built when they first come to the front: the register
    // opens on its list, and most companies are looked at in a few of them.
    MontaNaPrimeiraVez({tsContatos}, [this] { abaContatos = new TClienteContatos(this, tsContatos); });
    MontaNaPrimeiraVez(
        {tsPostoTrabalho, tsCargo}, [this] { abaPostos = new TClientePostos(this, tsPostoTrabalho, tsCargo); });
    MontaNaPrimeiraVez({tsPrestadores, tsPrestadorExame, tsPAtendimento, tsAtendExternos}, [this] {
        abaPrestadores
            = new TClientePrestadores(this, tsPrestadores, tsPrestadorExame, tsPAtendimento, tsAtendExternos);
    });
    MontaNaPrimeiraVez({tsPortalWeb}, [this] { abaPortalWeb = new TAbaPortalWeb(this, tsPortalWeb); });
    MontaNaPrimeiraVez({tsDocumentos}, [this] { abaDocumentos = new TAbaDocumentos(this, tsDocumentos); });
    MontaNaPrimeiraVez({tsAnaliseAtiva}, [this] { abaAnaliseAtiva = new TAbaAnaliseAtiva(this, tsAnaliseAtiva); });
    // The billing tabs stay built with the form: "Dados Financeiro", the tallest
    // tab, gives the form its height.
    abasFaturamento = new TAbasFaturamentoCliente(this,
        {tsDadosFinanceiro, tsExames, tsAdicionais, tsFatFixo, tsServicos, tsContFaturamento, tsGrupoFaturamento,
            tsVendedores});
    importacao = new TImportacaoClienteMenu(this);
    // The movement log is read again each time its tab comes to the front, so it follows the
    // company that is current at that moment. Moving to another company while the tab stays in
    // front does not go through here.
    connect(pcCliente, &qv::ui::TPageControl::OnChange, this, [this] {
        if (pcCliente->ActivePage() == tsMovimentacao)
            Protegido([this] { tsMovimentacaoShow(); });
    });
    // The file picker is kept in a replaceable member, so btnPesquisarLogoClick can run with
    // another source of file names, or with none. A cancelled dialog gives an empty string, which
    // that handler takes as "keep the current logo".
    EscolheLogo = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Logo da Empresa"), QString(),
            QStringLiteral("Arquivos de imagem JPEG (*.jpg *.jpeg)"));
    };
}

TfrmClienteCadastro::~TfrmClienteCadastro()
{
    // The global pointer is cleared only if it still names this form. If another instance was
    // created in the meantime, the pointer belongs to that one and must survive this destruction.
    if (frmClienteCadastro == this)
        frmClienteCadastro = nullptr;
}

// Creates the special controls first (logo, check box, radio groups, search buttons) and then
// hands them to the field panel, which lays them out among the plain fields in the order of the
// chain below. The edits that other methods need are fetched from the panel by field name once it
// is built.
void TfrmClienteCadastro::montaDadosGerais()
{
    using C = nomesEmpresa::cdsEmpresa::Campo;
    auto* lay = new QVBoxLayout(tsDadosGerais);
    auto* painel = new QWidget(tsDadosGerais);
    lay->addWidget(painel);
    lay->addStretch(1);
    btnPesqCNAE = Botao(painel, "btnPesqCNAE", QString(), 1, &TfrmClienteCadastro::btnPesqCNAEClick, {}, false);
    btnPesqCNAE->setIcon(imgPadrao16(1));
    btnPesqTerceiro
        = Botao(painel, "btnPesqTerceiro", QString(), 1, &TfrmClienteCadastro::btnPesqTerceiroClick, {}, false);
    btnPesqTerceiro->setIcon(imgPadrao16(1));
    imgLogo = new qv::ui::TDBImage(painel);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setFixedSize(160, 80);
    imgLogo->setFrameShape(QFrame::StyledPanel);
    imgLogo->SetDataSource(dsDados);
    imgLogo->SetDataField(C::EMPLOGO);
    btnPesquisarLogo = Botao(painel, "btnPesquisarLogo", QStringLiteral("Pesquisar"), 1,
        &TfrmClienteCadastro::btnPesquisarLogoClick, {}, false);
    btnPesquisarLogo->setToolTip(QStringLiteral("As imagens deverão obrigatoriamente estar na extenção JPEG"));
    btnLimpar
        = Botao(painel, "btnLimpar", QStringLiteral("Limpar"), 1, &TfrmClienteCadastro::btnLimparClick, {}, false);
    auto* logo = new QWidget(painel);
    auto* ll = new QHBoxLayout(logo);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(imgLogo);
    auto* lb = new QVBoxLayout;
    lb->addWidget(btnPesquisarLogo);
    lb->addWidget(btnLimpar);
    lb->addStretch(1);
    ll->addLayout(lb);
    ll->addStretch(1);
    lblAtiva = new QLabel(QStringLiteral("Ativa"), painel);
    lblAtiva->setObjectName(QStringLiteral("lblAtiva"));
    // The label is the check box's caption (a double click on it unlocks the
    // box), so the box itself carries none.
    chkAtiva = new qv::ui::TDBCheckBox(painel);
    chkAtiva->setObjectName(QStringLiteral("chkAtiva"));
    chkAtiva->SetDataSource(dsDados);
    chkAtiva->SetDataField(C::EMPATIVA);
    // The status is stored as "1" or "0". CorLinha() also knows a status 2, which is neither of
    // the two values this box writes.
    chkAtiva->SetValues(QStringLiteral("1"), QStringLiteral("0"));
    rgRamoAtividade = new qv::ui::TDBRadioGroup(QStringLiteral("Ramo de Atividade "), painel);
    rgRamoAtividade->setObjectName(QStringLiteral("rgRamoAtividade"));
    rgRamoAtividade->SetItems({QStringLiteral("Indústria"), QStringLiteral("Comércio"), QStringLiteral("Serviço")});
    // Items and values pair up by position, so the first label stores "1", the second "2" and the
    // third "3". Reordering the labels alone would change the meaning of the data already stored.
    rgRamoAtividade->SetValues({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
    rgRamoAtividade->SetColumns(3);
    rgRamoAtividade->SetDataSource(dsDados);
    rgRamoAtividade->SetDataField(C::EMPRAMOATIVIDADE);
    rgTipoEmpresa = new qv::ui::TDBRadioGroup(QStringLiteral("Tipo de Empresa"), painel);
    rgTipoEmpresa->setObjectName(QStringLiteral("rgTipoEmpresa"));
    rgTipoEmpresa->SetItems({QStringLiteral("Administrada"), QStringLiteral("Avulsa"), QStringLiteral("Balcão"),
        QStringLiteral("Terceira")});
    rgTipoEmpresa->SetValues({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")});
    rgTipoEmpresa->SetColumns(4);
    rgTipoEmpresa->SetDataSource(dsDados);
    rgTipoEmpresa->SetDataField(C::TPEEMPRESA);
    // The type starts locked. It opens for a new company in btnIncluirClick, and for a stored one
    // through the unlock button beside it, which asks for the master user and a reason.
    rgTipoEmpresa->setEnabled(false);
    btnOpeDesbloqTipoEmpresa = Botao(painel, "btnOpeDesbloqTipoEmpresa", QString(), 1,
        &TfrmClienteCadastro::btnOpeDesbloqTipoEmpresaClick, {}, false);
    btnOpeDesbloqTipoEmpresa->setIcon(imgPadrao16(2));
    btnOpeDesbloqTipoEmpresa->setToolTip(QStringLiteral("Alterar o Tipo de Empresa"));
    auto* ativa = new QWidget(painel);
    ativa->setObjectName(QStringLiteral("pnlAtiva"));
    auto* la = new QHBoxLayout(ativa);
    la->setContentsMargins(0, 0, 0, 0);
    la->addWidget(chkAtiva);
    la->addWidget(lblAtiva);
    la->addStretch(1);
    lblAtiva->setBuddy(chkAtiva);
    auto* tipo = new QWidget(painel);
    auto* lt = new QHBoxLayout(tipo);
    lt->setContentsMargins(0, 0, 0, 0);
    lt->addWidget(rgTipoEmpresa, 1);
    lt->addWidget(btnOpeDesbloqTipoEmpresa);

    auto* p = new TPainelCampos(painel, dsDados, 4);
    p->Campo({C::EMPCODIGO, QStringLiteral("Código")})
        .Campo({C::EMPRAZAOSOCIAL, QStringLiteral("Razão Social")}, 2)
        .Campo({C::EMPFANTASIA, QStringLiteral("Fantasia")})
        .Campo({C::EMPCNPJ, QStringLiteral("CNPJ / CPF"), 18})
        .Campo({C::EMPINSCESTADUAL, QStringLiteral("Insc. Estadual")})
        .Campo({C::EMPINSCMUNICIPAL, QStringLiteral("Insc. Municipal")})
        .Campo({C::EMPSITE, QStringLiteral("Site"), 40, {}, TipoCampo::Texto})
        .Campo({C::EMPRESPJURIDICO, QStringLiteral("Responsável Jurídico")}, 2)
        .Campo({C::EMPCARGORESPJURIDICO, QStringLiteral("Cargo Responsável Jurídico")}, 2)
        .Campo({C::EMPTIPOFONE, QStringLiteral("Tipo"), 0, {}, TipoCampo::Lista,
            {QStringLiteral("Comercial"), QStringLiteral("Residencial"), QStringLiteral("Celular"),
                QStringLiteral("Fax"), QStringLiteral("Recado")}})
        .Campo({C::EMPDDD, QStringLiteral("DDD")})
        .Campo({C::EMPTELEFONE, QStringLiteral("Telefone")})
        .Campo({C::EMPGRAURISCO, QStringLiteral("Grau de Risco")})
        .Campo({C::CNACODIGO, QStringLiteral("CNAE")})
        .Widget(QString(), btnPesqCNAE)
        .Campo({C::CNADESCRICAO, QStringLiteral("Descrição"), 0, {}, TipoCampo::Memo}, 2)
        .Campo({C::TERCODIGO, QStringLiteral("Tercerizada por")})
        .Widget(QString(), btnPesqTerceiro)
        .Campo({C::TERNOME, QStringLiteral("Terceiro")}, 2)
        .Campo({C::EMPOBSERVACAO, QStringLiteral("Observações Administrativas"), 0, {}, TipoCampo::Memo}, 4)
        .Widget(QStringLiteral("Logo da Empresa"), logo, 2)
        .Widget(QString(), ativa)
        .Widget(QString(), rgRamoAtividade, 2)
        .Widget(QString(), tipo, 2);
    // The panel must be built before the Controle() calls below, which look up the controls it
    // made for these fields.
    p->Monta();
    edtEmpCodigo = p->Controle<qv::ui::TDBEdit>(C::EMPCODIGO);
    // The code is not typed by the user: a new record gets 0 in btnIncluirClick, and Gravado()
    // reads 0 as "not saved yet".
    edtEmpCodigo->setReadOnly(true);
    edtRazaoSocial = p->Controle<qv::ui::TDBEdit>(C::EMPRAZAOSOCIAL);
    edtCNPJ = p->Controle<qv::ui::TDBEdit>(C::EMPCNPJ);
    edtInscEstadual = p->Controle<qv::ui::TDBEdit>(C::EMPINSCESTADUAL);
    edtGrauRisco = p->Controle<qv::ui::TDBEdit>(C::EMPGRAURISCO);
    edtCNAECodigo = p->Controle<qv::ui::TDBEdit>(C::CNACODIGO);
    edtTerCodigo = p->Controle<qv::ui::TDBEdit>(C::TERCODIGO);
    mmoCNAEDescricao = p->Controle<qv::ui::TDBMemo>(C::CNADESCRICAO);
    if (mmoCNAEDescricao) {
        // The description comes from the CNAE lookup together with the code. Leaving it editable
        // would let the two drift apart.
        mmoCNAEDescricao->setReadOnly(true);
        mmoCNAEDescricao->setMaximumHeight(60);
    }
    if (auto* ter = p->Controle<qv::ui::TDBEdit>(C::TERNOME))
        ter->setReadOnly(true);
    if (edtCNAECodigo)
        new Gatilho(edtCNAECodigo, QEvent::KeyPress, [this] {
            // The handler takes the key by non-const reference, so it needs a named variable; a
            // temporary would not compile. 13 is the carriage return it tests for, whichever of
            // the two Enter keys was pressed.
            QChar k(13);
            edtCNAECodigoKeyPress(edtCNAECodigo, k);
        });
    new Gatilho(lblAtiva, QEvent::MouseButtonDblClick, [this] { lblAtivaDblClick(lblAtiva); });
}

// Builds the three address groups from one table. The suffix of each row drives the rest: it names
// the group box, decides whether there is a copy button and which members receive the controls,
// and later tells ConsultaCEP() which fields to fill.
void TfrmClienteCadastro::montaEnderecos()
{
    auto* lay = new QVBoxLayout(tsEnderecos);
    using C = nomesEmpresa::cdsEmpresa::Campo;
    // The rows are filled by position, and the field names all have the same type, so their order
    // must follow the member list exactly.
    const struct {
        const char* suf;
        const char* titulo;
        QLatin1String cep, tipo, endereco, numero, complemento, bairro, cidade, estado;
    } blocos[] = {{"LOC", "Endereço de Localização", C::EMPENDCEPLOC, C::EMPENDTIPOLOC, C::EMPENDLOC,
                      C::EMPENDNUMEROLOC, C::EMPENDCOMPLOC, C::EMPENDBAIRROLOC, C::EMPENDCIDADELOC, C::EMPENDESTADOLOC},
        {"COR", "Endereço de Correspondência", C::EMPENDCEPCOR, C::EMPENDTIPOCOR, C::EMPENDCOR, C::EMPENDNUMEROCOR,
            C::EMPENDCOMPCOR, C::EMPENDBAIRROCOR, C::EMPENDCIDADECOR, C::EMPENDESTADOCOR},
        {"COB", "Endereço de Cobrança", C::EMPENDCEPCOB, C::EMPENDTIPOCOB, C::EMPENDCOB, C::EMPENDNUMEROCOB,
            C::EMPENDCOMPCOB, C::EMPENDBAIRROCOB, C::EMPENDCIDADECOB, C::EMPENDESTADOCOB}};
    for (const auto& b : blocos) {
        const QString s = QLatin1String(b.suf);
        auto* g = new QGroupBox(QString::fromUtf8(b.titulo), tsEnderecos);
        g->setObjectName(QStringLiteral("gbEndereco") + s);
        auto* corpo = new QWidget(g);
        auto* lg = new QHBoxLayout(g);
        lg->addWidget(corpo, 1);
        auto* p = new TPainelCampos(corpo, dsDados, 8);
        p->Campo({b.cep, QStringLiteral("CEP")})
            .Campo({b.tipo, QStringLiteral("Tipo"), 0, {}, TipoCampo::Lista,
                {QStringLiteral("Rua"), QStringLiteral("Avenida"), QStringLiteral("Alameda"),
                    QStringLiteral("Travessa"), QStringLiteral("Praça"), QStringLiteral("Rodovia"),
                    QStringLiteral("Estrada")}})
            .Campo({b.endereco, QStringLiteral("Endereço")}, 3)
            .Campo({b.numero, QStringLiteral("Número")})
            .Campo({b.complemento, QStringLiteral("Complemento")}, 2)
            .Quebra()
            .Campo({b.bairro, QStringLiteral("Bairro")}, 3)
            .Campo({b.cidade, QStringLiteral("Cidade")}, 3)
            .Campo({b.estado, QStringLiteral("Estado"), 0, {}, TipoCampo::Lista, qv::registry::UnidadesFederacao()});
        p->Monta();
        auto* cep = p->Controle<qv::ui::TDBEdit>(b.cep);
        // The location is the source of the copies, so it gets no copy button. Its state box is
        // kept in a member because btnGravarClick sends the user there when a state registration
        // is given without a state.
        if (s == QLatin1String("LOC")) {
            edtEndCEPLoc = cep;
            cbxEstadoLoc = p->Controle<qv::ui::TDBComboBox>(b.estado);
        } else {
            qv::ui::TcxButton* copia = BotaoPadrao(g,
                s == QLatin1String("COR") ? "btnIncEnderecoCor" : "btnIncEndCobranca", QString(), 3001001, {}, false);
            copia->setIcon(imgPadrao16(0));
            copia->setToolTip(QStringLiteral("Copiar Endereço de Localização"));
            lg->addWidget(copia, 0, Qt::AlignTop);
            if (s == QLatin1String("COR")) {
                edtEndCEPCor = cep;
                btnIncEnderecoCor = copia;
                LigaBotao(copia, this, &TfrmClienteCadastro::btnIncEnderecoCorClick);
            } else {
                edtEndCEPCob = cep;
                btnIncEndCobranca = copia;
                LigaBotao(copia, this, &TfrmClienteCadastro::btnIncEndCobrancaClick);
            }
        }
        if (cep)
            new Gatilho(cep, QEvent::KeyPress, [this, s] { ConsultaCEP(s, QChar(13)); });
        // The trigger above captures the suffix by value, since the loop variable is gone by the
        // time the user presses Enter in the CEP field.
        lay->addWidget(g);
    }
    auto* entrega = new QWidget(tsEnderecos);
    auto* p = new TPainelCampos(entrega, dsDados, 1);
    p->Campo({C::EMPFORMAENTREGAASO, QStringLiteral("Dados para entrega de ASO"), 0, {}, TipoCampo::Memo})
        .Campo({C::EMPDIAFATINI, QStringLiteral("Dia Abertura")});
    p->Monta();
    // The billing opening day is kept with the record but not shown.
    edtDiaFatIni = p->Controle<qv::ui::TDBEdit>(C::EMPDIAFATINI);
    // Both the edit and its label are hidden, and each may be absent, hence the test. The field
    // stays on the panel, so edtDiaFatIni remains usable by code although the user never sees it.
    for (QWidget* w : {static_cast<QWidget*>(edtDiaFatIni), static_cast<QWidget*>(p->Rotulo(C::EMPDIAFATINI))})
        if (w)
            w->setVisible(false);
    lay->addWidget(entrega);
    lay->addStretch(1);
}

// Builds the block check boxes and the billing options, which all store "1" or "0" in the company
// record. The blocks depend on one another: the click handlers connected at the end apply that on
// screen, and btnGravarClick applies it again to the record.
void TfrmClienteCadastro::montaDadosFinanceiro()
{
    using C = nomesEmpresa::cdsEmpresa::Campo;
    auto* lay = new QVBoxLayout(tsDadosFinanceiro);
    auto* g = new QGroupBox(QStringLiteral("Bloqueios"), tsDadosFinanceiro);
    auto* lg = new QVBoxLayout(g);
    // Makes one block check box, binds it to its field, gives it its own tag and adds it to the
    // group. It captures by reference, which is fine as long as it is called within this method
    // and not kept as a handler.
    auto marca = [&](const char* nome, const QString& texto, QLatin1String campo, int tag) {
        auto* c = new qv::ui::TDBCheckBox(texto, g);
        c->setObjectName(QLatin1String(nome));
        c->SetDataSource(dsDados);
        c->SetDataField(campo);
        c->SetValues(QStringLiteral("1"), QStringLiteral("0"));
        qv::ui::SetTag(c, tag);
        lg->addWidget(c);
        return c;
    };
    chkBloqueioGeral
        = marca("chkBloqueioGeral", QStringLiteral("Bloquear Empresa no Sistema"), C::EMPBLOQGERAL, 3003002);
    chkBloqComplementar
        = marca("chkBloqComplementar", QStringLiteral("Bloquear Exames Complementares"), C::EMPBLOQCOMP, 3003003);
    chkBloqFaturamento
        = marca("chkBloqFaturamento", QStringLiteral("Bloquear Faturamento"), C::EMPBLOQFATURAMENTO, 3003001);
    lay->addWidget(g);
    auto* f = new QGroupBox(QStringLiteral("Faturamento"), tsDadosFinanceiro);
    auto* lf = new QVBoxLayout(f);
    for (const auto& [nome, texto, c] :
        {std::tuple{"chkSalvarAutoFat", "Salvar relatório de Faturamento automaticamente", C::EMPSALVARAUTOFAT},
            std::tuple{"chkPublicarAutoFat", "Publicar relatório de Faturamento automaticamente na WEB",
                C::EMPPUBLICARAUTOFAT},
            std::tuple{
                "chkEnviarEmailFat", "Enviar e-mail com os relatórios do Faturamento", C::EMPENVIAREMAILFATURAMENTO}}) {
        auto* m = new qv::ui::TDBCheckBox(QString::fromUtf8(texto), f);
        m->setObjectName(QLatin1String(nome));
        m->SetDataSource(dsDados);
        m->SetDataField(c);
        m->SetValues(QStringLiteral("1"), QStringLiteral("0"));
        lf->addWidget(m);
        LigaBotao(m, this, [this] { chkBloqFaturamentoClick(chkBloqFaturamento); });
    }
    lay->addWidget(f);
    lay->addStretch(1);
    LigaBotao(chkBloqFaturamento, this, &TfrmClienteCadastro::chkBloqFaturamentoClick);
    LigaBotao(chkBloqueioGeral, this, &TfrmClienteCadastro::chkBloqueioGeralClick);
}

void TfrmClienteCadastro::montaMovimentacao()
{
    using C = nomesConsulta::cdsMovimentacao::Campo;
    auto* lay = new QVBoxLayout(tsMovimentacao);
    // The grid and the two memos share this data source, so selecting a row in the grid is enough
    // to show its description and reason below.
    auto* fonte = dmArqConsulta->DataSource(QStringLiteral("dsMovimentacao"));
    grdMovimentacao = new qv::ui::TDBGrid(tsMovimentacao);
    grdMovimentacao->setObjectName(QStringLiteral("grdMovimentacao"));
    grdMovimentacao->SetDataSource(fonte);
    grdMovimentacao->AddColumn(C::MOVCODIGO, QStringLiteral("Código"), 70);
    grdMovimentacao->AddColumn(C::MOVTITULO, QStringLiteral("Movimentação"), 300);
    grdMovimentacao->AddColumn(C::MOVDATE, QStringLiteral("Data"), 150);
    lay->addWidget(grdMovimentacao, 1);
    auto* memos = new QWidget(tsMovimentacao);
    auto* p = new TPainelCampos(memos, fonte, 2);
    p->Campo({C::MOVDESCRICAO, QStringLiteral("Descrição"), 0, {}, TipoCampo::Memo})
        .Campo({C::MOVMOTIVO, QStringLiteral("Motivo"), 0, {}, TipoCampo::Memo});
    p->Monta();
    lay->addWidget(memos);
}

// --- checks --------------------------------------------------------------------------

int TfrmClienteCadastro::Codigo() const
{
    return qv::registry::cliente::CodigoEmpresa();
}

bool TfrmClienteCadastro::EmManutencao() const
{
    return pcDadosGerais->ActivePage() == tsManutencao;
}

void TfrmClienteCadastro::Edita()
{
    editaEmpresa();
}

// Guards steps that need a stored company. The code is 0 between "Novo" and the first save, so the
// message tells the user to save first, and the caller must stop when this returns false.
bool TfrmClienteCadastro::Gravado()
{
    if (CamposEmpresa().EMPCODIGO()->AsInteger() == 0) {
        MensagemErro(
            QStringLiteral("É necessário gravar o cliente antes de continuar o cadastro"), QStringLiteral("Atenção"));
        return false;
    }
    return true;
}

// Tells whether the company may be worked with, and shows the message itself when it may not. Only
// a stored 0 means inactive: a null status passes as active, and so does 2. The flag changes the
// kind of box shown, not the result.
bool TfrmClienteCadastro::Ativo(bool comoErro)
{
    if (!CamposEmpresa().EMPATIVA()->IsNull() && CamposEmpresa().EMPATIVA()->AsInteger() == 0) {
        if (comoErro)
            MensagemErro(QStringLiteral("Empresa Inativa"), QStringLiteral("Atenção"));
        else
            MsgInformacao(QStringLiteral("Empresa Inativa"));
        return false;
    }
    return true;
}

// Asks the server about each module in turn and succeeds when at least one answer is not "N". With
// answers "N" and "S" for two modules the result is true and no message appears; with "N" twice,
// or with an empty list, the message is shown and the result is false.
bool TfrmClienteCadastro::ValidaServico(const QStringList& modulos)
{
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    bool algum = false;
    for (const QString& m : modulos) {
        const QString r = proxy.ValidaModulo(Sessao.NucCodigo, CamposEmpresa().EMPCODIGO()->AsInteger(), m.toUpper());
        // Each answer is also kept for later use, so the loop does not stop at the first granted
        // module. "M" and "S" have a member each; any other module goes to sEmpModuloAdm, so with
        // two such modules in the list the last answer wins.
        if (m.toUpper() == QLatin1String("M"))
            sEmpModulo = r;
        else if (m.toUpper() == QLatin1String("S"))
            sEmpModuloSeg = r;
        else
            sEmpModuloAdm = r;
        algum = algum || r != QLatin1String("N");
    }
    if (!algum)
        MsgInformacao(QStringLiteral("Empresa sem acesso a esse tipo de Serviço!"));
    return algum;
}

// Status comes before type: an inactive company of type 1 gets the inactive colour, not that of
// type 1. A null status goes on to the type, and a null type gives an invalid colour, which the
// grid's drawing handler takes as "leave the row as it is".
QColor TfrmClienteCadastro::CorLinha(const QVariant& ativa, const QVariant& tipo)
{
    if (!ativa.isNull() && ativa.toInt() == 0)
        return kCorEmpresaInativa;
    if (!ativa.isNull() && ativa.toInt() == 2)
        return QColor(168, 55, 134);
    return tipo.isNull() ? QColor() : TfrmEmpresaPesquisa::CorTipoEmpresa(tipo.toInt());
}

// Takes the code from a text of the form "code - description". The search is for a hyphen with a
// space on both sides, so hyphens inside the code do not cut it: "1234-5/67 - Texto" gives
// "1234-5/67". Without that separator the result is empty, and procuraCNAE() then does nothing.
QString TfrmClienteCadastro::CodigoCNAE(const QString& cnae1)
{
    const int i = cnae1.indexOf(QLatin1String(" - "));
    return i < 0 ? QString() : cnae1.left(i).trimmed();
}

// Takes the first word of the address as its type, so "AVENIDA BRASIL" hands its first eight
// characters, space included, to NomeProprio(). An address with no space has no type to take.
// Logradouro() is the other half of the split, and both cut at the first space.
QString TfrmClienteCadastro::TipoEndereco(const QString& endereco)
{
    const int i = endereco.indexOf(QLatin1Char(' '));
    const QString tipo = NomeProprio(i < 0 ? QString() : endereco.left(i + 1));
    return tipo == QLatin1String("R") ? QStringLiteral("Rua") : tipo;
}

// Gives what follows the first space: "AVENIDA BRASIL" becomes "BRASIL". An address of a single
// word is returned whole, which matches TipoEndereco() finding no type in it.
QString TfrmClienteCadastro::Logradouro(const QString& endereco)
{
    const int i = endereco.indexOf(QLatin1Char(' '));
    return i < 0 ? endereco : endereco.mid(i).trimmed();
}

// --- the list ------------------------------------------------------------------------

void TfrmClienteCadastro::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    qv::ui::TBusyCursor espera;
    // The tabs open what they show when they first come to the front; the lists
    // of address and phone types are opened by the dialogs and steps that use them.
    pcCliente->SetActivePage(tsDadosGerais);
}

void TfrmClienteCadastro::btnPesquisarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnPesquisarClick(sender);
    TClientDataSet* ds = empresa();
    const auto p = CamposEmpresa().Params();
    // The query runs on Open(), so the dataset is closed first, the parameters are set, and the
    // last line of the method opens it again. Núcleo and user go with every kind of search.
    ds->Close();
    p.NUCCODIGO().SetValue(Sessao.NucCodigo);
    p.USUCODIGO().SetValue(Sessao.UsuCodigo);
    const QString texto = edtPesquisa->text();
    using tipo = nomesEmpresa::dspEmpresa::TIPOPARAMETRO;
    switch (cbxTipoPesquisa->currentIndex()) {
    case 0: {
        bool ok = false;
        const int codigo = texto.trimmed().toInt(&ok);
        p.TIPOPARAMETRO().SetValue(tipo::EMPCODIGO);
        // Text that is not a number searches for code 0, the code of a company not yet saved,
        // instead of failing.
        p.EMPCODIGO().SetValue(ok ? codigo : 0);
        break;
    }
    case 2:
        p.TIPOPARAMETRO().SetValue(tipo::EMPFANTASIA);
        p.EMPFANTASIA().SetValue(texto);
        break;
    case 3:
        p.TIPOPARAMETRO().SetValue(tipo::EMPCNPJ);
        p.EMPCNPJ().SetValue(texto);
        break;
    // Index 1, the preselected company name, is handled here, as is a combo box with nothing
    // selected (-1).
    default:
        p.TIPOPARAMETRO().SetValue(tipo::EMPRAZAOSOCIAL);
        p.EMPRAZAOSOCIAL().SetValue(texto);
        break;
    }
    ds->Open();
}

// --- "Novo" --------------------------------------------------------------------------

void TfrmClienteCadastro::procuraCNAE(const QString& codigo, bool comCliente)
{
    // No code finds nothing: the search's empty text, which lists every CNAE,
    // is no lookup.
    if (codigo.trimmed().isEmpty())
        return;
    const auto cnae = nomesConsulta::cdsCNAE::De(dmArqConsulta);
    cnae->Close();
    // When asked for, the session's client code narrows the lookup; the calls from this form ask
    // for it.
    if (comCliente)
        cnae.Params().CLICODIGO().SetValue(Sessao.CliCodigo);
    cnae.Params().CNACODIGO().SetValue(codigo);
    cnae->Open();
    // An unknown code leaves the record as it was, code and description included, and does not put
    // it in edit state, because Edit() comes only after this test.
    if (cnae->IsEmpty())
        return;
    TClientDataSet* ds = empresa();
    if (!editandoCliente(ds))
        ds->Edit();
    CamposEmpresa().CNACODIGO()->SetValue(cnae.CNACODIGO()->Value());
    CamposEmpresa().CNADESCRICAO()->SetValue(cnae.CNADESCRICAO()->Value());
    // The risk degree is replaced only when the CNAE brings one, so a value already in the record
    // is not wiped by an empty one.
    if (!cnae.CNAGRAURISCO()->IsNull())
        CamposEmpresa().EMPGRAURISCO()->SetValue(cnae.CNAGRAURISCO()->AsInteger());
}

// Fills the new record from the data of the CNPJ query. The dataset must already be in insert
// state, which btnIncluirClick ensures by calling the base handler first. The texts are cut with
// left() at a fixed length per field, and the three addresses all start out as the same one.
void TfrmClienteCadastro::preencheDoCliente(const TCliente& c)
{
    CamposEmpresa().EMPRAZAOSOCIAL()->SetValue(c.RazaoSocial.left(60));
    CamposEmpresa().EMPFANTASIA()->SetValue(c.Fantasia.left(60));
    CamposEmpresa().EMPTIPOFONE()->SetValue(QStringLiteral("Comercial"));
    // Expects a phone written as "(11) 1234-5678": positions 1 and 2 give the area code "11", and
    // the rest, ") 1234-5678", is reduced to the digits "12345678". Another layout, for example
    // without the opening parenthesis, would shift both parts.
    CamposEmpresa().EMPDDD()->SetValue(c.Telefone.mid(1, 2));
    CamposEmpresa().EMPTELEFONE()->SetValue(SomenteNumeros(c.Telefone.mid(3)).left(9));
    CamposEmpresa().EMPSITE()->SetValue(c.EndEletronico);
    // The address type: the first word, as the list of address types has it.
    const auto tipos = nomesConsulta::cdsTipoEndereco::De(dmArqConsulta);
    if (!tipos->Active())
        tipos->Open();
    QString tipo = TipoEndereco(c.Endereco);
    QString tipoLista;
    // An address without a first word gives no type: the list's first type
    // would be stored though nobody chose it.
    if (!tipo.trimmed().isEmpty()) {
        // Builds a prefix filter, for example ENDDESCRICAO like 'Avenida%'. Quotes in the word are
        // doubled, since a single one would end the literal early and break the filter expression.
        tipos->SetFilter(QStringLiteral("%1 like '%2%'")
                             .arg(nomesConsulta::cdsTipoEndereco::Campo::ENDDESCRICAO)
                             .arg(tipo.replace(QLatin1Char('\''), QStringLiteral("''"))));
        tipos->SetFiltered(true);
        // With the filter on, the first remaining row is the match. If nothing matches, tipoLista
        // stays empty and the three addresses get no type. The filter is left on here;
        // btnIncluirClick removes it when it ends.
        tipos->First();
        if (!tipos->IsEmpty())
            tipoLista = tipos.ENDDESCRICAO()->AsString();
    }
    for (const char* s : {"LOC", "COR", "COB"}) {
        const CamposEndereco e = endereco(QLatin1String(s));
        e.tipo->SetValue(tipoLista.left(15));
        e.logradouro->SetValue(Logradouro(c.Endereco).left(60));
        e.numero->SetValue(c.Numero.left(10));
        e.complemento->SetValue(c.Complemento.left(25));
        e.bairro->SetValue(c.Bairro.left(25));
        e.cidade->SetValue(c.Cidade.left(30));
        e.estado->SetValue(c.UF.left(2));
        e.cep->SetValue(c.CEP().left(8));
    }
    // The CNAE comes last and goes through the same lookup as the keyboard, so the description and
    // risk degree are taken from the CNAE table and not from the query's text.
    procuraCNAE(CodigoCNAE(c.CNAE1), true);
}

// Starts a new company from a CNPJ query: it looks for companies already holding that CNPJ, offers
// to show them, and otherwise inserts a record with the defaults and what the query returned. With
// a blank CNPJ the duplicate search is skipped and the insert goes ahead.
void TfrmClienteCadastro::btnIncluirClick(QObject* sender)
{
    QString cnpj;
    QJsonObject json;
    ConsultaCNPJ(cnpj, json);
    const std::unique_ptr<TCliente> cliente = JsonParaCliente(json);
    TClientDataSet* ds = empresa();
    TClientDataSet* tipos = nomesConsulta::cdsTipoEndereco::De(dmArqConsulta);
    // preencheDoCliente() leaves the shared list of address types filtered. The guard clears it on
    // every way out, the early return and exceptions included; otherwise the next user of the list
    // would see only the types that matched this address.
    const auto fim = qScopeGuard([tipos] {
        tipos->SetFiltered(false);
        tipos->SetFilter(QString());
    });
    {
        const auto p = CamposEmpresa().Params();
        using tipo = nomesEmpresa::dspEmpresa::TIPOPARAMETRO;
        if (!cnpj.trimmed().isEmpty()) {
            ds->Close();
            p.NUCCODIGO().SetValue(Sessao.NucCodigo);
            p.USUCODIGO().SetValue(Sessao.UsuCodigo);
            p.TIPOPARAMETRO().SetValue(tipo::EMPCNPJ);
            p.EMPCNPJ().SetValue(cnpj);
            ds->Open();
            if (ds->RecordCount() > 0
                && MsgConfirma(QStringLiteral("Existe %1 empresa(s) cadastrado com esse CNPJ, deseja visualizar?")
                                   .arg(ds->RecordCount()))) {
                // The user wants to see the matches. They are already loaded in the list by the
                // Open() above, so leaving without inserting is enough.
                return;
            }
        }
        // An insert needs an open dataset. If no search has opened it yet, it is opened for code
        // -1 to have somewhere to insert without loading a company list. If it is open already,
        // the new record joins the rows it holds.
        if (!ds->Active()) {
            p.TIPOPARAMETRO().SetValue(tipo::EMPCODIGO);
            p.EMPCODIGO().SetValue(-1);
            ds->Open();
        }
        // The base handler comes before the field assignments because it starts the insert; the
        // values below need a record to go into.
        TfrmPadraoCadastro::btnIncluirClick(sender);
        pcCliente->SetActivePage(tsDadosGerais);
        CamposEmpresa().EMPCODIGO()->SetValue(0);
        CamposEmpresa().NUCCODIGO()->SetValue(Sessao.NucCodigo);
        CamposEmpresa().EMPATIVA()->SetValue(1);
        CamposEmpresa().EMPCNPJ()->SetValue(cnpj);
        const auto e = CamposEmpresa();
        for (TField* f : {e.EMPMEDICINA(), e.EMPSEGURANCA(), e.EMPADMINTERNA()})
            f->SetValue(1);
        CamposEmpresa().EMPASORISINEXISTENTE()->SetValue(0);
        // A doctor option of 1 lies within the 1 to 3 that btnGravarClick accepts. The company
        // type gets no default here, so the user has to choose one before that method lets the
        // record through.
        CamposEmpresa().EMPMEDICO()->SetValue(1);
        preencheDoCliente(*cliente);
        // A new company has no type to protect, so the choice is open without the master user. The
        // status stays locked at the active value set above.
        rgTipoEmpresa->setEnabled(true);
        chkAtiva->setEnabled(false);
    }
}

// Locks type and status again at the start of each edit, so an unlock granted by the master user
// for one company does not carry over to the next one.
void TfrmClienteCadastro::btnAlterarClick(QObject* sender)
{
    pcCliente->SetActivePage(tsDadosGerais);
    TfrmPadraoCadastro::btnAlterarClick(sender);
    rgTipoEmpresa->setEnabled(false);
    chkAtiva->setEnabled(false);
}

// --- "Gravar" and "Excluir" ----------------------------------------------------------

bool TfrmClienteCadastro::falha(const QString& texto, qv::ui::TTabSheet* tab, QWidget* foco)
{
    // Shared by the checks of btnGravarClick: it shows the message, then brings the tab to the
    // front before giving the focus, so the user lands on a field that can be seen. The focus is
    // optional. The result is false in every case, for callers that want to return it.
    MsgInformacao(texto);
    pcCliente->SetActivePage(tab);
    if (foco)
        foco->setFocus(Qt::OtherFocusReason);
    return false;
}

// Checks the record in a fixed order and stops at the first problem, showing the tab where it can
// be corrected. Until the checks have passed nothing is written to the company record by the code
// below. After them come the block rules, the base class's save and the billing data.
void TfrmClienteCadastro::btnGravarClick(QObject* sender)
{
    TClientDataSet* ds = empresa();
    if (!ds->Active())
        return;
    // Runs before any field is read, so the checks see the normalised text.
    NormalizaEdits();
    const auto e = CamposEmpresa();
    auto texto = [](const TField* f) { return f->AsString().trimmed(); };
    {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // The module is asked again on each save, refreshing the answer ValidaServico() may have
        // stored before. For a new company the code sent is 0.
        sEmpModulo
            = proxy.ValidaModulo(Sessao.NucCodigo, CamposEmpresa().EMPCODIGO()->AsInteger(), QStringLiteral("M"));
    }
    if (sEmpModulo == QLatin1String("N")) {
        falha(QStringLiteral("Empresa sem acesso a esse tipo de Serviço!"), tsDadosGerais);
        return;
    }
    if (texto(e.EMPRAZAOSOCIAL()).isEmpty()) {
        falha(QStringLiteral("Razão Social inválida!"), tsDadosGerais, edtRazaoSocial);
        return;
    }
    // The state registration is optional, and a blank one skips both tests. When present, it is
    // checked by the rules of the location's state, so the state has to be there first.
    if (!texto(e.EMPINSCESTADUAL()).isEmpty()) {
        if (texto(e.EMPENDESTADOLOC()).isEmpty()) {
            falha(QStringLiteral("Estado inválido!"), tsEnderecos, cbxEstadoLoc);
            return;
        }
        if (!ValidaInscricaoEstadual(texto(e.EMPENDESTADOLOC()), texto(e.EMPINSCESTADUAL()))) {
            falha(QStringLiteral("Inscrição Estadual inválida!"), tsDadosGerais, edtInscEstadual);
            return;
        }
    }
    if (texto(e.EMPGRAURISCO()).isEmpty()) {
        falha(QStringLiteral("Grau de Risco inválido!"), tsDadosGerais, edtGrauRisco);
        return;
    }
    if (texto(e.CNACODIGO()).isEmpty() || texto(e.CNADESCRICAO()).isEmpty()) {
        falha(QStringLiteral("CNAE Inválido!!"), tsDadosGerais, edtCNAECodigo);
        return;
    }
    // 1 to 4 are the values of the radio group. Null is tested separately, because a company whose
    // type was never chosen has no number to compare.
    if (CamposEmpresa().TPEEMPRESA()->IsNull() || CamposEmpresa().TPEEMPRESA()->AsInteger() < 1
        || CamposEmpresa().TPEEMPRESA()->AsInteger() > 4) {
        falha(QStringLiteral("Tipo de Empresa inválida."), tsDadosGerais, rgTipoEmpresa);
        return;
    }
    // Null is turned into 0, outside the range 1 to 3, so "not chosen" fails with the same message
    // as a wrong value.
    const int medico = CamposEmpresa().EMPMEDICO()->IsNull() ? 0 : CamposEmpresa().EMPMEDICO()->AsInteger();
    if (medico < 1 || medico > 3) {
        falha(QStringLiteral("Médico Coordenador Inválido!"), tsDadosAdmMedicos, rgMedico);
        return;
    }
    // Option 3 depends on a third party being named in "Dados Gerais". Both null and 0 count as
    // none.
    if (medico == 3 && (CamposEmpresa().TERCODIGO()->IsNull() || CamposEmpresa().TERCODIGO()->AsInteger() == 0)) {
        falha(QStringLiteral("Existe(m) incompatibilidade(s) entre o Médico Coordenador e o Código do Terceiro!"),
            tsDadosAdmMedicos);
        return;
    }
    // A release option of 2 is accepted only if the company has at least one rule row, so the
    // rules are read again here by company code instead of relying on what may be loaded.
    if (!CamposEmpresa().EMPVALLIBERACAO()->IsNull() && CamposEmpresa().EMPVALLIBERACAO()->AsInteger() == 2) {
        TClientDataSet* regras = dmArqAdmCadEmpresa->cdsLibValidacao;
        regras->Close();
        nomesEmpresa::cdsLibValidacao(regras).Params().EMPCODIGO().SetValue(CamposEmpresa().EMPCODIGO()->AsInteger());
        regras->Open();
        if (regras->IsEmpty()) {
            falha(QStringLiteral("Regra de Liberação inválida!"), tsDadosAdmMedicos);
            return;
        }
    }
    // The user may save without having changed anything, and the assignments below need a record
    // in edit or insert state.
    if (!editandoCliente(ds))
        ds->Edit();
    // The order of these two tests carries the rule down the chain. With only the billing block at
    // 1, the first test sets the general block to 1, and the second then sees it and sets the
    // complementary exams block. The other way round, the last one would be missed.
    if (CamposEmpresa().EMPBLOQFATURAMENTO()->AsInteger() == 1)
        CamposEmpresa().EMPBLOQGERAL()->SetValue(1);
    if (CamposEmpresa().EMPBLOQGERAL()->AsInteger() == 1)
        CamposEmpresa().EMPBLOQCOMP()->SetValue(1);
    TfrmPadraoCadastro::btnGravarClick(sender);
    // The financial data, when its tab was shown (only then is it read and changed).
    if (abasFaturamento)
        abasFaturamento->GravaFinanceiro();
}

// Asks the server whether the company may be deleted before the base class does anything. A
// refusal shows the reason returned in retorno and ends there. With no current record the question
// is skipped, as there is no code to ask about.
void TfrmClienteCadastro::btnExcluirClick(QObject* sender)
{
    TClientDataSet* ds = empresa();
    if (ds->Active() && !ds->IsEmpty()) {
        QString retorno;
        TsmAdmCadEmpresaClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        if (!proxy.PermitirExcluirEmp(CamposEmpresa().EMPCODIGO()->AsInteger(), retorno)) {
            MensagemErro(retorno, QStringLiteral("Atenção"));
            return;
        }
    }
    TfrmPadraoCadastro::btnExcluirClick(sender);
    // A deletion the server refused (its box already shown) puts the company back
    // in the list instead of leaving it hidden as if it were gone.
    if (ds->Active() && ds->ChangeCount() > 0)
        ds->CancelUpdates();
}

// --- fields of "Dados Gerais" ----------------------------------------------------------

void TfrmClienteCadastro::editaEmpresa()
{
    if (!editandoCliente(empresa()))
        empresa()->Edit();
}

void TfrmClienteCadastro::btnLerAssinaturaClick(QObject*)
{
    MostraAssinatura(CamposEmpresa().ASSINA()->AsString());
}

void TfrmClienteCadastro::btnPesquisarLogoClick(QObject*)
{
    // The record enters edit state before the file dialog opens, so cancelling the dialog leaves
    // the logo alone but the record in edit.
    editaEmpresa();
    const QString arquivo = EscolheLogo ? EscolheLogo() : QString();
    if (!arquivo.isEmpty())
        qv::registry::CarregaLogoNoCampo(imgLogo, empresa(), nomesEmpresa::cdsEmpresa::Campo::EMPLOGO, arquivo);
}

void TfrmClienteCadastro::btnLimparClick(QObject*)
{
    editaEmpresa();
    qv::registry::LimpaLogoDoCampo(imgLogo, empresa(), nomesEmpresa::cdsEmpresa::Campo::EMPLOGO);
}

void TfrmClienteCadastro::btnPesqTerceiroClick(QObject*)
{
    editaEmpresa();
    int resultado = qv::ui::mrCancel;
    {
        // The search's variable names it only while it is shown.
        std::unique_ptr<TfrmTerceiroPesquisa> pesquisa(new TfrmTerceiroPesquisa(nullptr));
        frmTerceiroPesquisa = pesquisa.get();
        // The guard is declared after the form, so it runs first: the global pointer is cleared
        // before the form it names is destroyed, even if the dialog throws.
        const auto esquece = qScopeGuard([] { frmTerceiroPesquisa = nullptr; });
        resultado = pesquisa->LightBox();
    }
    const auto t = nomesConsulta::cdsTerceiro::De(dmArqConsulta);
    // The choice is read after the search form is gone, which works because the rows live in the
    // query module's dataset and not in the form. An OK over an empty or closed list changes
    // nothing.
    if (resultado == qv::ui::mrOk && t->Active() && !t->IsEmpty()) {
        CamposEmpresa().TERCODIGO()->SetValue(t.TERCODIGO()->Value());
        CamposEmpresa().TERNOME()->SetValue(t.TERNOME()->Value());
    }
}

void TfrmClienteCadastro::edtCNAECodigoKeyPress(QObject*, QChar& key)
{
    // Acts on Enter alone. The lookup uses the text in the edit, so it works on what the user sees
    // at that moment.
    if (key != QChar(13))
        return;
    procuraCNAE(edtCNAECodigo->text(), true);
}

// Works like the search for third parties: the record goes into edit first, and the chosen row is
// read from the query module after the dialog closes. The risk degree follows the same rule as in
// procuraCNAE(), where an empty one keeps the present value.
void TfrmClienteCadastro::btnPesqCNAEClick(QObject*)
{
    editaEmpresa();
    int resultado = qv::ui::mrCancel;
    {
        // The search's variable names it only while it is shown.
        std::unique_ptr<TfrmCNAEPesquisa> pesquisa(new TfrmCNAEPesquisa(nullptr));
        frmCNAEPesquisa = pesquisa.get();
        const auto esquece = qScopeGuard([] { frmCNAEPesquisa = nullptr; });
        resultado = pesquisa->LightBox();
    }
    const auto c = nomesConsulta::cdsCNAE::De(dmArqConsulta);
    if (resultado == qv::ui::mrOk && c->Active() && !c->IsEmpty()) {
        CamposEmpresa().CNACODIGO()->SetValue(c.CNACODIGO()->Value());
        CamposEmpresa().CNADESCRICAO()->SetValue(c.CNADESCRICAO()->Value());
        if (!c.CNAGRAURISCO()->IsNull())
            CamposEmpresa().EMPGRAURISCO()->SetValue(c.CNAGRAURISCO()->AsInteger());
    }
}

// --- addresses -------------------------------------------------------------------------

void TfrmClienteCadastro::ConsultaCEP(const QString& s, QChar key)
{
    if (key != QChar(13))
        return;
    const CamposEndereco e = endereco(s);
    const QString cep = e.cep->AsString();
    // Only a CEP of eight characters is looked up: "01234567" goes to the server, while
    // "01234-567" has nine and is ignored without a message.
    if (cep.trimmed().size() != 8)
        return;
    qv::ui::TBusyCursor espera;
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    QString retorno;
    // When the lookup fails the method leaves before editaEmpresa(), so the record is not put in
    // edit for nothing and the typed address stays.
    if (!proxy.ConsultarCEP(cep, retorno))
        return;
    const std::unique_ptr<TCEPRetorno> r = TCEPRetorno::FromJSON(retorno);
    editaEmpresa();
    e.logradouro->SetValue(r->Logradouro().left(60));
    e.bairro->SetValue(r->Bairro().left(25));
    e.cidade->SetValue(r->Localidade().left(30));
    e.estado->SetValue(r->UF().left(2));
}

namespace {

// Copies the eight location fields to the address with the given suffix. Values are copied as they
// are, so an empty location field also empties its counterpart, and whatever the target held is
// replaced.
void copiaLocalizacao(const QString& destino)
{
    TClientDataSet* ds = empresa();
    if (!editandoCliente(ds))
        ds->Edit();
    const CamposEndereco de = endereco(QStringLiteral("LOC"));
    const CamposEndereco para = endereco(destino);
    // Pairs source and target fields by name, so a field added to CamposEndereco has to be added
    // here too or it will not be copied.
    const std::pair<TField*, TField*> pares[] = {{de.cep, para.cep}, {de.tipo, para.tipo},
        {de.logradouro, para.logradouro}, {de.numero, para.numero}, {de.complemento, para.complemento},
        {de.bairro, para.bairro}, {de.cidade, para.cidade}, {de.estado, para.estado}};
    for (const auto& [origem, copia] : pares)
        copia->SetValue(origem->Value());
}

} // namespace

void TfrmClienteCadastro::btnIncEnderecoCorClick(QObject*)
{
    copiaLocalizacao(QStringLiteral("COR"));
}

void TfrmClienteCadastro::btnIncEndCobrancaClick(QObject*)
{
    copiaLocalizacao(QStringLiteral("COB"));
}

// --- status, blocks and movement log -------------------------------------------------------

void TfrmClienteCadastro::movimentacao(const QString& titulo, const QString& descricao, int usuario)
{
    const auto mov = nomesGeral::cdsMovimentacao::De(dmArqCadastroGeral);
    mov->Close();
    mov.Params().EMPCODIGO().SetValue(CamposEmpresa().EMPCODIGO()->AsInteger());
    // The query runs for the logged-in user, while the row below records the user passed in, who
    // is the master user in both calls of this form.
    mov.Params().USUCODIGO().SetValue(Sessao.UsuCodigo);
    mov->Open();
    mov->Append();
    mov.MOVCODIGO()->SetValue(0);
    mov.EMPCODIGO()->SetValue(CamposEmpresa().EMPCODIGO()->AsInteger());
    mov.EMPRAZAOSOCIAL()->SetValue(CamposEmpresa().EMPRAZAOSOCIAL()->AsString());
    mov.USUCODIGO()->SetValue(usuario);
    TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
    // The time comes from the remote service and not from the workstation, whose clock may be
    // wrong.
    mov.MOVDATE()->SetValue(proxy.AcertaDataHora());
    mov.MOVDESCRICAO()->SetValue(descricao);
    mov.MOVTITULO()->SetValue(titulo);
    proxy.Movimentacao(CamposEmpresa().EMPCODIGO()->AsInteger(), usuario, descricao, QString(), QString());
}

namespace {

// The master user of the núcleo (the master-user dialog, by name): true with the
// user's code and name in the session.
bool mestreAutenticado()
{
    qv::contratos::administracao::AutenticaUsuarioMaster mestre;
    return qv::contratos::Chama(mestre);
}

// The reason dialog over the pending movement row: true when a reason was saved.
bool motivoGravado()
{
    qv::contratos::administracao::EmpMovMotivo motivo;
    // Both conditions are needed: the dialog may have been reached and closed without a reason,
    // and that must not unlock anything.
    return qv::contratos::Chama(motivo) && motivo.bMotivo;
}

} // namespace

// Unlocks the status box of a stored company. The double click logs the coming change and asks for
// its reason; the value itself changes only when the user then clicks the box and saves. Without a
// saved reason the form is closed instead of leaving the record open for changes.
void TfrmClienteCadastro::lblAtivaDblClick(QObject*)
{
    // The state is tested first, so the master user's dialog does not appear when there is nothing
    // to unlock. Insert is refused too: a new company keeps the active status it was given.
    if (empresa()->State() != DataSetState::Edit || !mestreAutenticado())
        return;
    // The log describes the change about to happen, so it is the opposite of the present status: a
    // company at 1 is logged as "Inativação da Empresa", one at 0 as "Ativação da Empresa".
    const bool ativa = CamposEmpresa().EMPATIVA()->AsInteger() == 1;
    const int mestre = Sessao.MestreCodigo.toInt();
    movimentacao(ativa ? QStringLiteral("Inativação da Empresa") : QStringLiteral("Ativação da Empresa"),
        (ativa ? QStringLiteral("Inativação da Empresa pelo Usuário ")
               : QStringLiteral("Ativação da Empresa pelo Usuário "))
            + Sessao.MestreNome,
        mestre);
    if (motivoGravado())
        chkAtiva->setEnabled(true);
    else
        Close();
}

// Unlocks the company type along the same path as the status: master user, log entry, reason, and
// the form closed if no reason is saved.
void TfrmClienteCadastro::btnOpeDesbloqTipoEmpresaClick(QObject*)
{
    editaEmpresa();
    // After editaEmpresa() the state can still be Insert. In that case the method stops, since
    // btnIncluirClick has already opened the type for a new company.
    if (empresa()->State() != DataSetState::Edit || !mestreAutenticado())
        return;
    movimentacao(QStringLiteral("Alteração no Tipo de Empresa"),
        QStringLiteral("Mudança no Tipo da Empresa Feita pelo Usuário ") + Sessao.MestreNome,
        Sessao.MestreCodigo.toInt());
    if (motivoGravado())
        rgTipoEmpresa->setEnabled(true);
    else
        Close();
}

// A billing block includes the two other blocks: they are set in the record and their boxes
// disabled, so the user cannot take one off while the billing block stands. Removing it frees the
// boxes again but leaves their values, which the user then clears by hand if wanted.
void TfrmClienteCadastro::chkBloqFaturamentoClick(QObject*)
{
    if (chkBloqFaturamento->isChecked()) {
        editaEmpresa();
        CamposEmpresa().EMPBLOQGERAL()->SetValue(1);
        CamposEmpresa().EMPBLOQCOMP()->SetValue(1);
        chkBloqueioGeral->setEnabled(false);
        chkBloqComplementar->setEnabled(false);
    } else {
        chkBloqueioGeral->setEnabled(true);
        chkBloqComplementar->setEnabled(true);
    }
}

// The middle step of the same chain: a general block includes the complementary exams block but
// does not touch the billing one. Unchecking it frees the lower box and keeps its value.
void TfrmClienteCadastro::chkBloqueioGeralClick(QObject*)
{
    if (chkBloqueioGeral->isChecked()) {
        editaEmpresa();
        CamposEmpresa().EMPBLOQCOMP()->SetValue(1);
        chkBloqComplementar->setEnabled(false);
    } else {
        chkBloqComplementar->setEnabled(true);
    }
}

// Loads the log of the current company into the grid and memos. This is the query module's
// movement dataset, separate from the one movimentacao() appends to, so reading the log here does
// not disturb an entry still pending there.
void TfrmClienteCadastro::tsMovimentacaoShow()
{
    const auto mov = nomesConsulta::cdsMovimentacao::De(dmArqConsulta);
    mov->Close();
    mov.Params().EMPCODIGO().SetValue(CamposEmpresa().EMPCODIGO()->AsInteger());
    mov->Open();
}

#include "moc_clientecadastro.cpp"
