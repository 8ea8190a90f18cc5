/*
 * Runs the editor window of one risk analysis, from the decision to open it through editing to
 * saving or discarding. AbreAnaliseRisco checks module access, settles whether the window is read
 * only (mode 2), loads the detail data and shows the form modally. The constructor builds the tabs
 * and binds them to datasets of the shared data module, whose current rows keep the tabs in step.
 * FormShow then reopens the lookups and applies the mode. Edits to the analysis and its sectors
 * stay in those datasets until grava applies them, sectors first; a window closed without saving
 * has them cancelled.
 */
#include "risk/forms/analiseriscomanut.h"

#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/abalista.h"
#include "core/forms/painelcampos.h"
#include "core/registro/telas.h"
#include "core/remote/proxies.h"
#include "core/session/sessao.h"
#include "core/util/assinatura.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/net/smtp.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/vcl.h"
#include "registry/nucleo/controles.h"
#include "registry/pesquisas/cnaepesquisa.h"
#include "registry/pesquisas/postopesquisa.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/datamodules/comum.h"
#include "risk/detalhes/setor.h"
#include "risk/forms/analiseriscocadastro.h"
#include "risk/forms/ghecopiado.h"
#include "risk/forms/guardasessao.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <memory>

using qv::data::TClientDataSet;
using qv::data::TDataSource;
using qv::ui::TcxButton;
using qv::ui::TDBGrid;
using qv::ui::TTabSheet;

// Set on the last line of the constructor and cleared by the destructor, so it is non-null only
// between those two points.
TfrmAnaliseRiscoManut* frmAnaliseRiscoManut = nullptr;
// AbreAnaliseRisco fills both module answers from the server before the form exists, and grava
// reads them when saving. "N" is the refusing answer. For this one grava also requires
// Sessao.ModuloM to be "N" before it refuses a PCMSO.
QString ModuloEmpresaM;
// "N" here makes grava refuse an analysis that has ANALAUDO set to 1; unlike the M module, the
// session has no say in it.
QString ModuloEmpresaS;

namespace nar = catalogo::ArqAnaliseRisco;

namespace {

// The data module must exist before the form is built, because the constructor already binds
// widgets to its datasets and sources.
TdmArqAnaliseRisco* dm()
{
    return dmArqAnaliseRisco;
}

// True while a row has unposted changes open, whether it is an existing row or a new one. Callers
// test it before Edit, Post or Cancel so that each of these is issued just in the state it belongs
// to.
bool editando(const TClientDataSet* ds)
{
    return ds->State() == qv::data::DataSetState::Edit || ds->State() == qv::data::DataSetState::Insert;
}

TTabSheet* aba(qv::ui::TPageControl* pc, const char* nome, const QString& texto)
{
    auto* t = new TTabSheet(pc, texto);
    // Several controls are looked up later by object name rather than through a member, so these
    // names must stay unique within the form.
    t->setObjectName(QLatin1String(nome));
    return t;
}

qv::ui::TPageControl* paginas(QWidget* dono, const char* nome)
{
    auto* pc = new qv::ui::TPageControl(dono);
    pc->setObjectName(QLatin1String(nome));
    return pc;
}

// A memo bound to a field, read only (the lists' long texts).
qv::ui::TDBMemo* memoDoCampo(QWidget* dono, TDataSource* fonte, const char* campo, const char* nome)
{
    auto* m = new qv::ui::TDBMemo(dono);
    m->setObjectName(QLatin1String(nome));
    m->SetDataSource(fonte);
    m->SetDataField(QLatin1String(campo));
    m->setReadOnly(true);
    // Caps the height so that a long text scrolls inside the memo and the grid above keeps its
    // room.
    m->setMaximumHeight(90);
    return m;
}

// "Todos" / "Segurança" (checked) / "Medicina" over a list: the filter of each.
void filtroPrograma(QWidget* dono, QBoxLayout* linha, TClientDataSet* ds, const char* prefixo, const QString& seguranca,
    const QString& medicina)
{
    // The buttons exclude one another because they share the parent dono, which is how Qt groups
    // radio buttons. Each filtered list therefore needs a container of its own; two lists sharing
    // one would switch each other's choice off.
    const struct {
        const char* sufixo;
        const char* texto;
        QString filtro;
    } opcoes[]
        = {{"Todos", "Todos", QString()}, {"Seguranca", "Segurança", seguranca}, {"Medicina", "Medicina", medicina}};
    for (const auto& o : opcoes) {
        auto* r = new QRadioButton(QString::fromUtf8(o.texto), dono);
        r->setObjectName(QStringLiteral("rb") + QLatin1String(prefixo) + QLatin1String(o.sufixo));
        // The table of options dies when the function returns, so the lambda takes its own copy of
        // the filter text.
        const QString filtro = o.filtro;
        QObject::connect(r, &QRadioButton::toggled, dono, [ds, filtro](bool marcado) {
            // Changing the choice fires toggled twice, once for the button released and once for
            // the button pressed. Just the pressed one may set the filter, otherwise the result
            // would depend on the order of the two signals.
            if (!marcado)
                return;
            TfrmPadrao::Protegido([&] {
                // Filtering is switched off while the text changes, so the dataset does not work
                // through an intermediate state. It comes back on when there is a condition; a
                // choice without one shows the whole list.
                ds->SetFiltered(false);
                ds->SetFilter(filtro);
                ds->SetFiltered(!filtro.isEmpty());
            });
        });
        linha->addWidget(r);
        // This comes after the connect on purpose: checking the button fires toggled, which
        // applies the "Segurança" filter while the form is still being built. Checked before
        // connecting, the button would look selected over an unfiltered list.
        if (QLatin1String(o.sufixo) == QLatin1String("Seguranca"))
            r->setChecked(true);
    }
    linha->addStretch(1);
}

} // namespace

namespace qv::risco {

// Builds the subject, body and recipients of a notice and sends nothing itself. With comentario
// true the text is announced as a new comment and acao is ignored; otherwise acao names the status
// the analysis was moved to. In both shapes a blank line follows the opening sentence, and the
// lines are joined with CR LF, the line ending that mail uses.
AvisoAnalise MontaAvisoAnalise(int anaCodigo, const QString& razaoSocial, const QString& usuario, const QString& acao,
    const QString& texto, bool comentario, const QStringList& enderecos)
{
    AvisoAnalise a;
    QStringList linhas;
    const QString inicio = QStringLiteral("A Análise de Risco ") + QString::number(anaCodigo)
        + QStringLiteral(" da empresa ") + razaoSocial;
    if (comentario) {
        a.assunto = QStringLiteral("Novo comentário para Análise de Risco");
        linhas << inicio + QStringLiteral(" tem um novo ") + QStringLiteral("Comentário")
                + QStringLiteral(" pelo Usuário ") + usuario
               << QString() << QStringLiteral("Comentário:") << texto;
    } else {
        a.assunto = QStringLiteral("Análise Risco para Conferência");
        linhas << inicio + QStringLiteral(" foi mandada para o status ") + acao + QStringLiteral(" pelo Usuário ")
                + usuario
               << QString() << texto;
    }
    a.corpo = linhas.join(QStringLiteral("\r\n"));
    for (const QString& e : enderecos) {
        // Entries are trimmed before the tests, so stray spaces neither reject a good entry nor
        // hide a duplicate. Blank or malformed entries are dropped silently, and the list of
        // recipients may end up empty.
        const QString endereco = e.trimmed();
        if (endereco.isEmpty() || !qv::net::isMailAddress(endereco))
            continue;
        // Compares with the recipients already accepted, ignoring case, and keeps the first
        // spelling. Three entries, of which the second differs from the first only in capitals and
        // the third is blank, leave one recipient.
        bool repetido = false;
        for (const QString& d : a.destinatarios)
            repetido = repetido || d.compare(endereco, Qt::CaseInsensitive) == 0;
        if (!repetido)
            a.destinatarios << endereco;
    }
    return a;
}

} // namespace qv::risco

// --- construction ---------------------------------------------------------------------

TfrmAnaliseRiscoManut::TfrmAnaliseRiscoManut(QWidget* parent, qv::risco::TGHECopiado* copiado)
    : TfrmPadrao(parent), copiado_(copiado ? copiado : qv::risco::GHECopiadoDaLista())
{
    // When no holder for the copied GHE is passed in, the one of the list screen is used. That may
    // be null as well, which is why the copy and paste handlers test copiado_ before using it.
    setObjectName(QStringLiteral("frmAnaliseRiscoManut"));
    SetCaption(QStringLiteral("Manutenção - Análise de Risco"));
    SetTag(4001001);
    resize(1180, 760);
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, false);

    auto* principal = new QVBoxLayout(this);
    pcAnaliseRisco = paginas(this, "pcAnaliseRisco");
    principal->addWidget(pcAnaliseRisco, 1);
    tsEmpresa = aba(pcAnaliseRisco, "tsEmpresa", QStringLiteral("Análise de Risco"));
    tsSetor = aba(pcAnaliseRisco, "tsSetor", QStringLiteral("Setor"));
    tsDocumento = aba(pcAnaliseRisco, "tsDocumento", QStringLiteral("Documentos"));
    tsComentario = aba(pcAnaliseRisco, "tsComentario", QStringLiteral("Comentários da Análise"));

    // The order matters: montaCabecalho creates pcDadosAnalise as its last step, and
    // montaListasAnalise adds its pages to that control.
    montaCabecalho(tsEmpresa);
    montaListasAnalise();
    montaSetor();
    montaDocumentos();
    montaComentarios();

    // The bottom row: the status moves at the left, the form's own buttons at the right.
    auto* rodape = new QWidget(this);
    rodape->setObjectName(QStringLiteral("pnlBotoes"));
    auto* linha = new QHBoxLayout(rodape);
    linha->setContentsMargins(0, 4, 0, 0);
    btnOpeLiberarAnalise = Botao(rodape, "btnOpeLiberarAnalise", QStringLiteral("Liberar Análise"), 4001001,
        &TfrmAnaliseRiscoManut::btnOpeLiberarAnaliseClick, QColor(0x00, 0x40, 0x80));
    btnOpeConfTecnico = Botao(rodape, "btnOpeConfTecnico", QStringLiteral("Conferência do Técnico"), 4001001,
        &TfrmAnaliseRiscoManut::btnOpeConfTecnicoClick);
    btnOpeConcluiAnalise = Botao(rodape, "btnOpeConcluiAnalise", QStringLiteral("Concluir Análise"), 4001001,
        &TfrmAnaliseRiscoManut::btnOpeConcluiAnaliseClick, QColor(0x00, 0x00, 0xFF));
    // The status buttons start hidden. DefineBotoesStatus shows those that fit the status once the
    // data is there, when the form is shown.
    for (TcxButton* b : {btnOpeLiberarAnalise, btnOpeConfTecnico, btnOpeConcluiAnalise}) {
        linha->addWidget(b);
        b->hide();
    }
    linha->addStretch(1);
    btnCancelar = Botao(rodape, "btnCancelar", QStringLiteral("Cancelar"), 1, &TfrmAnaliseRiscoManut::btnCancelarClick);
    btnGravar = Botao(rodape, "btnGravar", QStringLiteral("Gravar"), 1, &TfrmAnaliseRiscoManut::btnGravarClick,
        QColor(0x00, 0x80, 0x00));
    btnSair = Botao(rodape, "btnSair", QStringLiteral("Sair"), 1, &TfrmAnaliseRiscoManut::btnSairClick);
    for (TcxButton* b : {btnCancelar, btnGravar, btnSair})
        linha->addWidget(b);
    principal->addWidget(rodape);

    // Loads the data of a tab when the user reaches it. tsEmpresa has no branch, so when
    // tsSetorShow sends the user back to that page nothing more is loaded.
    connect(pcAnaliseRisco, &qv::ui::TPageControl::OnChange, this, [this] {
        Protegido([&] {
            if (pcAnaliseRisco->ActivePage() == tsSetor)
                tsSetorShow();
            else if (pcAnaliseRisco->ActivePage() == tsComentario)
                tsComentarioShow();
            else if (pcAnaliseRisco->ActivePage() == tsDocumento)
                tsDocumentoShow();
        });
    });

    // The GHE photo follows the current photo row while the editor is open.
    TdmArqAnaliseRisco::MostraFotoGHE = [this](const QImage& img) {
        // A null image empties the label instead of leaving the picture of the previous row.
        // Others are scaled to fit the label with their proportions kept: 800x600 in a 240x160
        // label becomes 213x160.
        imgGHEFoto->setPixmap(img.isNull()
                ? QPixmap()
                : QPixmap::fromImage(img).scaled(imgGHEFoto->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    };
    frmAnaliseRiscoManut = this;
}

TfrmAnaliseRiscoManut::~TfrmAnaliseRiscoManut()
{
    // The static callback captured this form. It has to be dropped before the form goes away, or
    // the next photo change would draw on a destroyed label.
    TdmArqAnaliseRisco::MostraFotoGHE = {};
    // The comparison keeps the pointer intact when it has since been set to another instance of
    // the form.
    if (frmAnaliseRiscoManut == this)
        frmAnaliseRiscoManut = nullptr;
}

TDataSource* TfrmAnaliseRiscoManut::fonte(TClientDataSet* ds)
{
    // Makes a new source at each call, so two widgets that must follow the same source have to
    // share one result. lista does this by giving its memos the source of the grid.
    return new TDataSource(ds, this);
}

TClientDataSet* TfrmAnaliseRiscoManut::analise() const
{
    return dm()->cdsAnaliseRisco;
}

void TfrmAnaliseRiscoManut::montaCabecalho(QWidget* pagina)
{
    // Prepares the lookups, the search buttons and the workplace group first, because the field
    // panel takes them as finished widgets among its own fields. The references to individual
    // controls are fetched after the panel is laid out.
    auto* lay = new QVBoxLayout(pagina);
    auto* pnlCabecalho = new QWidget(pagina);
    pnlCabecalho->setObjectName(QStringLiteral("pnlCabecalho"));
    lay->addWidget(pnlCabecalho);
    TDataSource* ds = dm()->dsAnaliseRisco;
    auto* dsTipoEndereco = fonte(dmArqConsulta->DataSet(QStringLiteral("cdsTipoEndereco")));
    auto* dsTipoTelefone = fonte(dmArqConsulta->DataSet(QStringLiteral("cdsTipoTelefone")));
    auto* lcbTipoEndereco = qv::registry::ListaDoCampo(
        pnlCabecalho, ds, QStringLiteral("ANAENDTIPO"), dsTipoEndereco, QStringLiteral("ENDDESCRICAO"));
    auto* lcbTipoFone = qv::registry::ListaDoCampo(
        pnlCabecalho, ds, QStringLiteral("ANATIPOFONE"), dsTipoTelefone, QStringLiteral("TELDESCRICAO"));
    edtCNAE = qv::registry::EditDoCampo(pnlCabecalho, ds, QStringLiteral("CNACODIGO"));
    btnPesqCNAE = Botao(pnlCabecalho, "btnPesqCNAE", QString(), 1, &TfrmAnaliseRiscoManut::btnPesqCNAEClick);
    edtPosCodigo = qv::registry::EditDoCampo(pnlCabecalho, ds, QStringLiteral("POSCODIGO"), true);
    edtPosNome = qv::registry::EditDoCampo(pnlCabecalho, ds, QStringLiteral("POSNOME"), true);
    btnPesqPosto = Botao(pnlCabecalho, "btnPesqPosto", QString(), 1, &TfrmAnaliseRiscoManut::btnPesqPostoClick);
    auto* posto = new QWidget(pnlCabecalho);
    auto* lp = new QHBoxLayout(posto);
    lp->setContentsMargins(0, 0, 0, 0);
    edtPosCodigo->setMaximumWidth(70);
    lp->addWidget(edtPosCodigo);
    lp->addWidget(qv::registry::ComBotao(posto, edtPosNome, btnPesqPosto), 1);

    static const char* const kEstados[] = {"AC", "AL", "AM", "AP", "BA", "CE", "DF", "ES", "GO", "MA", "MG", "MS", "MT",
        "PA", "PB", "PE", "PI", "PR", "RJ", "RN", "RO", "RR", "RS", "SC", "SE", "SP", "TO"};
    QStringList estados;
    for (const char* e : kEstados)
        estados << QLatin1String(e);

    campos_ = std::make_unique<TPainelCampos>(pnlCabecalho, ds, 6);
    TPainelCampos* campos = campos_.get();
    campos->Campo({QStringLiteral("ANARAZAOSOCIAL"), QStringLiteral("Razão Social")}, 3)
        .Campo({QStringLiteral("ANADATAREALIZACAO"), QStringLiteral("Realização"), 10, {}, TipoCampo::Data})
        .Campo({QStringLiteral("ANADATAEMISSAODOC"), QStringLiteral("Emissão"), 10, {}, TipoCampo::Data})
        .Campo({QStringLiteral("ANADATAVALIDADE"), QStringLiteral("Validade"), 10, {}, TipoCampo::Data})
        .Campo({QStringLiteral("ANAENDCEP"), QStringLiteral("CEP"), 9, QStringLiteral("99999-999;0;_")})
        .Widget(QStringLiteral("Tipo"), lcbTipoEndereco)
        .Campo({QStringLiteral("ANAENDERECO"), QStringLiteral("Endereço")}, 2)
        .Campo({QStringLiteral("ANAENDNUMERO"), QStringLiteral("Número"), 10})
        .Campo({QStringLiteral("ANAENDCOMPLEMENTO"), QStringLiteral("Complemento")})
        .Campo({QStringLiteral("ANAENDBAIRRO"), QStringLiteral("Bairro")})
        .Campo({QStringLiteral("ANAENDCIDADE"), QStringLiteral("Cidade")})
        .Campo({QStringLiteral("ANAENDESTADO"), QStringLiteral("Estado"), 4, {}, TipoCampo::Lista, estados})
        .Campo({QStringLiteral("ANAGRAURISCO"), QStringLiteral("Grau de Risco"), 4})
        .Widget(QStringLiteral("CNAE"), qv::registry::ComBotao(pnlCabecalho, edtCNAE, btnPesqCNAE))
        .Quebra()
        .Campo({QStringLiteral("CNADESCRICAO"), QStringLiteral("Descrição CNAE"), 0, {}, TipoCampo::Texto}, 3)
        .Widget(QStringLiteral("Tipo"), lcbTipoFone)
        .Campo({QStringLiteral("ANADDD"), QStringLiteral("DDD"), 3, QStringLiteral("99;0;_")})
        .Campo({QStringLiteral("ANATELEFONE"), QStringLiteral("Telefone"), 10})
        .Widget(QStringLiteral("Posto de Trabalho"), posto, 2)
        .Campo({QStringLiteral("POSENDERECO"), QStringLiteral("Exibir Endereço"), 0, {}, TipoCampo::Marca,
            {QStringLiteral("1"), QStringLiteral("0")}})
        .Campo({QStringLiteral("ANACONTATO"), QStringLiteral("Contato")}, 3);
    // The controls are asked for by field name below, which can be done only once the panel has
    // been built from the descriptions above.
    campos->Monta();
    edtRazaoSocial = campos->Controle<qv::ui::TDBEdit>(QStringLiteral("ANARAZAOSOCIAL"));
    dteRealizacao = campos->Controle<qv::ui::TDBDateEdit>(QStringLiteral("ANADATAREALIZACAO"));
    dteEmissao = campos->Controle<qv::ui::TDBDateEdit>(QStringLiteral("ANADATAEMISSAODOC"));
    dteValidade = campos->Controle<qv::ui::TDBDateEdit>(QStringLiteral("ANADATAVALIDADE"));
    // Kept as a plain widget. FormKeyPress uses it to recognise Enter in the state box and tests
    // it for null first.
    cbxEstado = campos->Controle(QStringLiteral("ANAENDESTADO"));
    // The description goes with the CNAE code and is filled from the lookup by edtCNAEKeyPress or
    // btnPesqCNAEClick, so typing in it is blocked.
    if (auto* d = campos->Controle<qv::ui::TDBEdit>(QStringLiteral("CNADESCRICAO")))
        d->setReadOnly(true);
    connect(dteRealizacao, &qv::ui::TDateEdit::OnExit, this, [this] { Protegido([&] { dteRealizacaoExit(); }); });

    pcDadosAnalise = paginas(pagina, "pcDadosAnalise");
    lay->addWidget(pcDadosAnalise, 1);
}

// Builds one complete list page: a read-only grid, a memo for each long text, and the Novo, Editar
// and Excluir buttons. The three buttons share the handler ListaClick and tell it their target
// through the "dialogo" property. Pagina may be a tab or a plain panel. The caller gets the grid
// back and may still add widgets to the page, since its layout exists from then on.
TDBGrid* TfrmAnaliseRiscoManut::lista(QWidget* pagina, const char* grade, TClientDataSet* ds,
    const QList<QPair<QString, QString>>& colunas, const char* prefixo, int tag, const QString& dialogo,
    const QStringList& memos)
{
    TAbaLista l(pagina, fonte(ds), grade, {.somenteLeitura = true});
    for (const auto& [campo, titulo] : colunas)
        l.grade->AddColumn(campo, titulo);
    // Relies on TAbaLista having given the page a vertical layout whose last item is the button
    // row. The insert positions here, and the itemAt lookups in montaSetor, depend on that
    // arrangement.
    auto* lay = static_cast<QVBoxLayout*>(pagina->layout());
    for (const QString& m : memos) {
        // A memo is described as "FIELD|Label". "FCODESCRICAO|Descrição da Função" gives the label
        // "Descrição da Função", the field FCODESCRICAO and the object name mmoFCODESCRICAO.
        auto* rotulo = new QLabel(m.section(QLatin1Char('|'), 1), pagina);
        // The position count() - 1 is just before the button row. Starting from grid and buttons,
        // the label goes in at 1 and the memo at 2, which gives grid, label, memo, buttons; a
        // second memo follows the first in the same way.
        lay->insertWidget(lay->count() - 1, rotulo);
        // Bound to the source of the grid, so that the text follows the selected row.
        lay->insertWidget(lay->count() - 1,
            memoDoCampo(pagina, l.grade->DataSource(), m.section(QLatin1Char('|'), 0, 0).toLatin1().constData(),
                (QStringLiteral("mmo") + m.section(QLatin1Char('|'), 0, 0)).toLatin1().constData()));
    }
    for (const char* acao : {"Inc", "Alt", "Exc"}) {
        // The names are composed from the action and the prefix: "Setor" gives btnIncSetor,
        // btnAltSetor and btnExcSetor. A prefix used twice would produce duplicate names within
        // the form.
        const QString nome = QStringLiteral("btn") + QLatin1String(acao) + QLatin1String(prefixo);
        const QString texto = QLatin1String(acao) == QLatin1String("Inc")
            ? QStringLiteral("Novo")
            : (QLatin1String(acao) == QLatin1String("Alt") ? QStringLiteral("Editar") : QStringLiteral("Excluir"));
        TcxButton* b = l.NovoBotao(nome.toLatin1().constData(), texto, tag);
        // ListaClick is connected to many buttons, and this property is what distinguishes the
        // list a click came from.
        b->setProperty("dialogo", dialogo);
        LigaBotao(ComoBotao(b), this, &TfrmAnaliseRiscoManut::ListaClick);
        BotoesListas << b;
    }
    return l.grade;
}

void TfrmAnaliseRiscoManut::montaListasAnalise()
{
    TdmArqAnaliseRisco* m = dm();
    tsDadosSetEmpresa = aba(pcDadosAnalise, "tsDadosSetEmpresa", QStringLiteral("Setores "));
    tsAnaEquipamento = aba(pcDadosAnalise, "tsAnaEquipamento", QStringLiteral("Equipamentos Utilizados"));
    tsAnaCronograma = aba(pcDadosAnalise, "tsAnaCronograma", QStringLiteral("Cronograma"));
    tsProfissional = aba(pcDadosAnalise, "tsProfissional", QStringLiteral("Profissionais"));
    tsSetFoto = aba(pcDadosAnalise, "tsSetFoto", QStringLiteral("Fotos"));

    grdSetor = lista(tsDadosSetEmpresa, "grdSetor", m->cdsSetor, {{QStringLiteral("SETNOME"), QStringLiteral("Setor")}},
        "Setor", 4001002, QStringLiteral("TfrmAnaliseRiscoSetor"));
    grdAnaEquipamento = lista(tsAnaEquipamento, "grdAnaEquipamento", m->cdsAnaEquipamento,
        {{QStringLiteral("EQUNOME"), QStringLiteral("Equipamento")}}, "Equipamento", 4001011,
        QStringLiteral("TfrmAnaliseRiscoEquipamento"));

    // The schedule and the professionals are filtered by programme.
    auto* filtroCro = new QWidget(tsAnaCronograma);
    auto* lf = new QHBoxLayout(filtroCro);
    lf->setContentsMargins(0, 0, 0, 0);
    grdAnaCronograma = lista(tsAnaCronograma, "grdAnaCronograma", m->cdsAnaCronograma,
        {{QStringLiteral("CROPRIORIDADE"), QStringLiteral("Prioridade")}}, "AnaCronograma", 4001009,
        QStringLiteral("TfrmAnaliseRiscoAnaCronograma"),
        {QStringLiteral("CRORECOMENDACAO|Medidas Propostas"),
            QStringLiteral("CROESTRATEGIA|Estratégia e Metodologia")});
    // Possible only after lista has run, because the page has no layout before that. Position 0
    // puts the filter above the grid.
    static_cast<QVBoxLayout*>(tsAnaCronograma->layout())->insertWidget(0, filtroCro);
    filtroPrograma(filtroCro, lf, m->cdsAnaCronograma, "Cronograma", QStringLiteral("CROPPRA = 1"),
        QStringLiteral("CROPCMSO = 1"));

    auto* filtroPro = new QWidget(tsProfissional);
    auto* lpf = new QHBoxLayout(filtroPro);
    lpf->setContentsMargins(0, 0, 0, 0);
    grdProfissional = lista(tsProfissional, "grdProfissional", m->cdsAnaProfInf,
        {{QStringLiteral("PRONOME"), QStringLiteral("Profissional")},
            {QStringLiteral("TPPDESCRICAO"), QStringLiteral("Descrição")}},
        "Profissional", 4001014, QStringLiteral("TfrmAnaProfissional"));
    static_cast<QVBoxLayout*>(tsProfissional->layout())->insertWidget(0, filtroPro);
    // The two conditions overlap: a professional with APRLAUDO = 1 and APRPCMSO = 1 appears under
    // "Segurança" and under "Medicina".
    filtroPrograma(filtroPro, lpf, m->cdsAnaProfInf, "Profissional", QStringLiteral("APRLAUDO = 1 OR APRPPRA = 1"),
        QStringLiteral("APRPCMSO = 1"));
    // Showing the schedule or the professionals applies their "Segurança" filter.
    connect(pcDadosAnalise, &qv::ui::TPageControl::OnChange, this, [this] {
        // The names are the ones filtroPrograma composes from "rb", the prefix and the suffix, so
        // a change of prefix there must be repeated here. Other pages give nullptr and are left
        // alone.
        const char* nome = pcDadosAnalise->ActivePage() == tsProfissional ? "rbProfissionalSeguranca"
            : pcDadosAnalise->ActivePage() == tsAnaCronograma             ? "rbCronogramaSeguranca"
                                                                          : nullptr;
        // Checking a button that is already checked emits no signal, so the filter is set again
        // just when the user had left another choice selected.
        if (auto* r = nome ? findChild<QRadioButton*>(QLatin1String(nome)) : nullptr)
            r->setChecked(true);
    });
    btnSobeProfissional = BotaoPadrao(tsProfissional, "btnSobeProfissional", QStringLiteral("▲"), 1);
    btnDesceProfissional = BotaoPadrao(tsProfissional, "btnDesceProfissional", QStringLiteral("▼"), 1);
    // These two go to ListaClick like the list buttons, but their "dialogo" value names an action
    // instead of a form class. Their tag is 1, so aplicaModoVisualizacao has to switch them off by
    // name.
    for (TcxButton* b : {btnSobeProfissional, btnDesceProfissional}) {
        b->setMinimumWidth(40);
        b->setProperty("dialogo", QStringLiteral("MoveProfissional"));
        lpf->addWidget(b);
        LigaBotao(ComoBotao(b), this, &TfrmAnaliseRiscoManut::ListaClick);
    }

    // The photos of the current sector, one row each with its picture and comment.
    auto* lsf = new QVBoxLayout(tsSetFoto);
    // This page shows pictures instead of a grid, so it does not go through lista; the layout, the
    // list and the buttons are set up by hand, with the same "dialogo" convention.
    lstSetFoto = new QListWidget(tsSetFoto);
    lstSetFoto->setObjectName(QStringLiteral("lstSetFoto"));
    lstSetFoto->setIconSize(QSize(160, 120));
    lstSetFoto->setSelectionMode(QAbstractItemView::SingleSelection);
    lsf->addWidget(lstSetFoto, 1);
    connect(lstSetFoto, &QListWidget::itemDoubleClicked, this, [this] {
        Protegido([this] {
            TClientDataSet* fotos = dm()->cdsSetFoto;
            const int linha = lstSetFoto->currentRow();
            // The list holds its own rows, separate from the dataset. The checks cover a missing
            // selection (row -1), a closed dataset and a dataset that now has fewer records than
            // the list has rows.
            if (linha < 0 || !fotos->Active() || linha >= fotos->RecordCount())
                return;
            // List rows count from 0 and record numbers from 1, so the third picture, row 2, is
            // record 3. This holds as long as the list was filled in dataset order.
            fotos->SetRecNo(linha + 1);
            MostrarFotoSetor(true);
        });
    });
    auto* bf = new QHBoxLayout;
    bf->addStretch(1);
    btnIncSetFoto = BotaoPadrao(tsSetFoto, "btnIncSetFoto", QStringLiteral("Novo"), 1);
    btnExcSetFoto = BotaoPadrao(tsSetFoto, "btnExcSetFoto", QStringLiteral("Excluir"), 1);
    for (TcxButton* b : {btnIncSetFoto, btnExcSetFoto}) {
        b->setProperty("dialogo", QStringLiteral("TfrmAnaliseRiscoSetFoto"));
        LigaBotao(ComoBotao(b), this, &TfrmAnaliseRiscoManut::ListaClick);
        bf->addWidget(b);
    }
    lsf->addLayout(bf);
    // A second handler on the signal of pcDadosAnalise, next to the one that resets the filters.
    // The pictures are fetched when their page is opened, not while the form is being built.
    connect(tsSetFoto->PageControl(), &qv::ui::TPageControl::OnChange, this, [this] {
        if (pcDadosAnalise->ActivePage() != tsSetFoto)
            return;
        Protegido([&] { MostraFotosSetor(); });
    });
}

void TfrmAnaliseRiscoManut::montaSetor()
{
    TdmArqAnaliseRisco* m = dm();
    auto* lay = new QVBoxLayout(tsSetor);
    auto* linhaSetor = new QHBoxLayout;
    linhaSetor->addWidget(new QLabel(QStringLiteral("Setor"), tsSetor));
    cbxSetor = new qv::ui::TComboBox(tsSetor);
    cbxSetor->setObjectName(QStringLiteral("cbxSetor"));
    cbxSetor->setMinimumWidth(360);
    linhaSetor->addWidget(cbxSetor);
    linhaSetor->addStretch(1);
    lay->addLayout(linhaSetor);
    // activated fires for a choice made by the user and not for setCurrentIndex, so filling the
    // box from code does not reload the GHEs.
    connect(cbxSetor, qOverload<int>(&QComboBox::activated), this, [this] { Protegido([&] { cbxSetorChange(); }); });

    pcDadosSetor = paginas(tsSetor, "pcDadosSetor");
    lay->addWidget(pcDadosSetor, 1);
    tsGHE = aba(pcDadosSetor, "tsGHE", QStringLiteral("GHE's"));
    tsSetCaracteristica = aba(pcDadosSetor, "tsSetCaracteristica", QStringLiteral("Características"));
    tsEPC = aba(pcDadosSetor, "tsEPC", QStringLiteral("EPC"));
    tsSetCronograma = aba(pcDadosSetor, "tsSetCronograma", QStringLiteral("Cronograma"));
    tsSetMedidaConforto = aba(pcDadosSetor, "tsSetMedidaConforto", QStringLiteral("Medidas de Conforto"));

    // GHE's: the list above, its details below.
    auto* lg = new QVBoxLayout(tsGHE);
    // The GHE list gets a panel of its own, with limited height, because lista fills the widget it
    // is given and the details of the GHE need the rest of the tab.
    auto* pnlGHE = new QWidget(tsGHE);
    pnlGHE->setObjectName(QStringLiteral("pnlGHE"));
    pnlGHE->setMaximumHeight(210);
    lg->addWidget(pnlGHE);
    grdGHE = lista(pnlGHE, "grdGHE", m->cdsGHE,
        {{QStringLiteral("GHENOME"), QStringLiteral("GHE")}, {QStringLiteral("GHEJORNADA"), QStringLiteral("Jornada")},
            {QStringLiteral("GHEREPOUSO"), QStringLiteral("Repouso")}},
        "GHE", 4001006, QStringLiteral("TfrmAnaliseRiscoGHE"));
    grdGHE->SetDataSource(m->dsGHE);
    // This list has no memos, so its layout holds the grid at 0 and the button row at 1. Adding a
    // memo to it would move the row, and these lookups would then hit the wrong widget.
    auto* botoesGHE = static_cast<QBoxLayout*>(grdGHE->parentWidget()->layout()->itemAt(1)->widget()->layout());
    QWidget* pnlBotoesGHE = grdGHE->parentWidget()->layout()->itemAt(1)->widget();
    // The object names of the copy and paste buttons carry "Alt" and "Inc" and differ from the
    // member names. A search by name has to use btnAltCopiarGHE and btnIncColarGHE.
    btnCopiarGHE = Botao(pnlBotoesGHE, "btnAltCopiarGHE", QStringLiteral("Copiar GHE"), 4001006,
        &TfrmAnaliseRiscoManut::btnCopiarGHEClick);
    btnColarGHE = Botao(
        pnlBotoesGHE, "btnIncColarGHE", QStringLiteral("Colar GHE"), 4001006, &TfrmAnaliseRiscoManut::btnColarGHEClick);
    auto* btnAssinaGHE = BotaoPadrao(pnlBotoesGHE, "btnVisAssinaGHE", QStringLiteral("Assinatura"), 5001004);
    connect(btnAssinaGHE, &QAbstractButton::clicked, this, [] {
        Protegido([] {
            if (TAbaLista::TemLinhas(dm()->cdsGHE))
                MostraAssinatura(nar::cdsGHE(dm()->cdsGHE).ASSINA()->AsString());
        });
    });
    for (TcxButton* b : {btnCopiarGHE, btnColarGHE, btnAssinaGHE})
        botoesGHE->addWidget(b);

    pcDadosGHE = paginas(tsGHE, "pcDadosGHE");
    lg->addWidget(pcDadosGHE, 1);
    tsDadosCompGHE = aba(pcDadosGHE, "tsDadosCompGHE", QStringLiteral("Dados Gerais"));
    tsRicos = aba(pcDadosGHE, "tsRicos", QStringLiteral("Riscos"));
    auto* lc = new QVBoxLayout(tsDadosCompGHE);
    pcDadosCompGHE = paginas(tsDadosCompGHE, "pcDadosCompGHE");
    lc->addWidget(pcDadosCompGHE);
    tsFuncao = aba(pcDadosCompGHE, "tsFuncao", QStringLiteral("Funções"));
    tsEPI = aba(pcDadosCompGHE, "tsEPI", QStringLiteral("EPI"));
    tsCronograma = aba(pcDadosCompGHE, "tsCronograma", QStringLiteral("Cronograma"));
    tsGHECaracterisca = aba(pcDadosCompGHE, "tsGHECaracterisca", QStringLiteral("Caracteristicas"));
    tsFotos = aba(pcDadosCompGHE, "tsFotos", QStringLiteral("Fotos"));

    grdFuncao = lista(tsFuncao, "grdFuncao", m->cdsGHEFuncao,
        {{QStringLiteral("FCONOME"), QStringLiteral("Função")},
            {QStringLiteral("FCOQTDHOMEM"), QStringLiteral("Qtd. Homem")},
            {QStringLiteral("FCOQTDMULHER"), QStringLiteral("Qtd. Mulher")}},
        "Funcao", 4001007, QStringLiteral("TfrmAnaliseRiscoFuncao"),
        {QStringLiteral("FCODESCRICAO|Descrição da Função")});
    grdFuncao->SetDataSource(m->dsGHEFuncao);
    // The memo was bound to the source that lista created. Changing the source of the grid does
    // not move it along, so it has to be switched separately to keep showing the description of
    // the selected function.
    if (auto* m2 = tsFuncao->findChild<qv::ui::TDBMemo*>(QStringLiteral("mmoFCODESCRICAO")))
        m2->SetDataSource(m->dsGHEFuncao);
    // Here the description memo stands between grid and buttons, so the button row is taken as the
    // last item instead of at a fixed position.
    auto* pnlBotoesFuncao
        = grdFuncao->parentWidget()->layout()->itemAt(grdFuncao->parentWidget()->layout()->count() - 1)->widget();
    auto* btnAssinaFuncao = BotaoPadrao(pnlBotoesFuncao, "btnVisAssinaFuncao", QStringLiteral("Assinatura"), 5001004);
    static_cast<QBoxLayout*>(pnlBotoesFuncao->layout())->addWidget(btnAssinaFuncao);
    connect(btnAssinaFuncao, &QAbstractButton::clicked, this, [] {
        Protegido([] {
            if (TAbaLista::TemLinhas(dm()->cdsGHEFuncao))
                MostraAssinatura(nar::cdsGHEFuncao(dm()->cdsGHEFuncao).ASSINA()->AsString());
        });
    });
    grdEPI = lista(tsEPI, "grdEPI", m->cdsGHEEPI,
        {{QStringLiteral("EPIDESC"), QStringLiteral("EPI")},
            {QStringLiteral("ENCNOMECOMERCIAL"), QStringLiteral("Nome Comercial")},
            {QStringLiteral("RISDESCRICAO"), QStringLiteral("Risco")},
            {QStringLiteral("AGTDESCRICAO"), QStringLiteral("Agente")},
            {QStringLiteral("EPICODIGO"), QStringLiteral("Código")}, {QStringLiteral("EPICA"), QStringLiteral("CA")}},
        "EPI", 4001008, QStringLiteral("TfrmAnaliseRiscoEPI"));
    grdGHECronograma = lista(tsCronograma, "grdGHECronograma", m->cdsGHECronograma,
        {{QStringLiteral("CROPRIORIDADE"), QStringLiteral("Prioridade")}}, "GHECronograma", 4001009,
        QStringLiteral("TfrmAnaliseRiscoCronograma"),
        {QStringLiteral("CRORECOMENDACAO|Medidas Propostas"),
            QStringLiteral("CROESTRATEGIA|Estratégia e Metodologia")});
    grdGHECaracteristica = lista(tsGHECaracterisca, "grdGHECaracteristica", m->cdsGHECaracteristica,
        {{QStringLiteral("CARDESCRICAO"), QStringLiteral("Descrição")},
            {QStringLiteral("CARVALOR"), QStringLiteral("Valor")}},
        "GHECaracteristica", 4001004, QStringLiteral("TfrmAnaliseRiscoGHECaracteristica"));
    grdGHEFoto
        = lista(tsFotos, "grdGHEFoto", m->cdsGHEFoto, {{QStringLiteral("FOTCOMENTARIO"), QStringLiteral("Comentário")}},
            "GHEFoto", 4001012, QStringLiteral("TfrmAnaliseRiscoGHEFoto"));
    imgGHEFoto = new QLabel(tsFotos);
    imgGHEFoto->setObjectName(QStringLiteral("imgGHEFoto"));
    imgGHEFoto->setMinimumSize(240, 160);
    imgGHEFoto->setAlignment(Qt::AlignCenter);
    // Position 1 lies between the grid and the button row. The picture is supplied by the
    // MostraFotoGHE callback set in the constructor, which needs this label to exist.
    static_cast<QVBoxLayout*>(tsFotos->layout())->insertWidget(1, imgGHEFoto);

    // The risks: read only, in the order the server gives.
    grdRiscos = lista(tsRicos, "grdRiscos", m->cdsGHERiscos,
        {{QStringLiteral("AGTCODFATRIS"), QStringLiteral("Código eSocial")},
            {QStringLiteral("AGTDESCRICAO"), QStringLiteral("Agente")},
            {QStringLiteral("RISFONTEGERADORA"), QStringLiteral("Fonte Geradora")},
            {QStringLiteral("RISPROPAGACAO"), QStringLiteral("Meio de Propagação")},
            {QStringLiteral("CALC_FREQEXP"), QStringLiteral("Tempo Exposição")},
            {QStringLiteral("RISVALENCONTRADO"), QStringLiteral("Valor Encontrado")},
            {QStringLiteral("UNIDESCRICAO"), QStringLiteral("Unidade")},
            {QStringLiteral("RISLIMITETOLERANCIA"), QStringLiteral("Limite de Tolerância")}},
        "Riscos", 4001010, QStringLiteral("TfrmAnaliseRiscoCadRisco"));
    // An empty handler takes the place of the title click, so a click on a heading does not
    // reorder the risks.
    grdRiscos->OnTitleClick = [](TDBGrid*, int) {};

    grdSetCaracteristica = lista(tsSetCaracteristica, "grdSetCaracteristica", m->cdsSetCaracteristica,
        {{QStringLiteral("CARDESCRICAO"), QStringLiteral("Descrição")},
            {QStringLiteral("CARVALOR"), QStringLiteral("Valor")}},
        "SetCaracteristica", 4001004, QStringLiteral("TfrmAnaliseRiscoCaracteristica"));
    grdSetEPC = lista(tsEPC, "grdSetEPC", m->cdsSetEPC,
        {{QStringLiteral("EPCCODIGO"), QStringLiteral("Código")},
            {QStringLiteral("EPCDESCRICAO"), QStringLiteral("EPC")}},
        "EPC", 4001003, QStringLiteral("TfrmAnaliseRiscoEPC"));
    grdSetCronograma = lista(tsSetCronograma, "grdSetCronograma", m->cdsSetCronograma,
        {{QStringLiteral("CROPRIORIDADE"), QStringLiteral("Prioridade")}}, "SetCronograma", 4001009,
        QStringLiteral("TfrmAnaliseRiscoSetCronograma"),
        {QStringLiteral("CRORECOMENDACAO|Medidas Propostas"),
            QStringLiteral("CROESTRATEGIA|Estratégia e Metodologia")});
    grdSetCondConforto = lista(tsSetMedidaConforto, "grdSetCondConforto", m->cdsSetCondConforto,
        {{QStringLiteral("CONDESCRICAO"), QStringLiteral("Descrição")},
            {QStringLiteral("CONVALOR"), QStringLiteral("Valor")}},
        "SetCondConforto", 4001005, QStringLiteral("TfrmAnaliseRiscoMedidaConforto"));
}

void TfrmAnaliseRiscoManut::montaDocumentos()
{
    TDataSource* ds = dm()->dsAnaliseRisco;
    auto* lay = new QVBoxLayout(tsDocumento);
    // Makes a check box that stores "1" or "0" in its field. A click by the user also runs
    // AjustaDocumentos, which brings the template boxes in line with the new state.
    auto marca = [&](const char* nome, const char* campo, const char* texto) {
        auto* c = new qv::ui::TDBCheckBox(QString::fromUtf8(texto), tsDocumento);
        c->setObjectName(QLatin1String(nome));
        c->SetValues(QStringLiteral("1"), QStringLiteral("0"));
        c->SetDataSource(ds);
        c->SetDataField(QLatin1String(campo));
        connect(c, &QCheckBox::clicked, this, [this] { Protegido([&] { AjustaDocumentos(); }); });
        return c;
    };
    // Makes a template box that stores MODCODIGO and displays MODNOME. Its list is a dataset that
    // FormShow reopens for the núcleo of the session, so the choices are current only after the
    // form is shown.
    auto modelo = [&](const char* nome, const char* campo, const char* conjunto) {
        auto* l = new qv::ui::TDBLookupComboBox(tsDocumento);
        l->setObjectName(QLatin1String(nome));
        l->SetDataSource(ds);
        l->SetDataField(QLatin1String(campo));
        l->SetListSource(fonte(dmArqCadastroGeral->DataSet(QLatin1String(conjunto))));
        l->SetKeyField(QStringLiteral("MODCODIGO"));
        l->SetListField(QStringLiteral("MODNOME"));
        l->setMinimumWidth(320);
        return l;
    };
    auto linha = [&](QWidget* a, QWidget* b, const QString& rotulo) {
        auto* h = new QHBoxLayout;
        a->setMinimumWidth(120);
        h->addWidget(a);
        h->addWidget(new QLabel(rotulo, tsDocumento));
        h->addWidget(b);
        h->addStretch(1);
        lay->addLayout(h);
    };
    chkPPRA = marca("chkPPRA", "ANAPPRA", "PPRA");
    lcbModeloPPRA = modelo("lcbModeloPPRA", "MODCODIGOPPRA", "cdsModeloPPRA");
    linha(chkPPRA, lcbModeloPPRA, QStringLiteral("Modelo do PPRA"));
    chkLaudo = marca("chkLaudo", "ANALAUDO", "Laudo");
    lcbModeloLaudo = modelo("lcbModeloLaudo", "MODCODIGOLAUDO", "cdsModeloLaudo");
    linha(chkLaudo, lcbModeloLaudo, QStringLiteral("Modelo do Laudo"));
    chkPericulosidade = marca("chkPericulosidade", "ANALAUDOPER", "Periculosidade");
    chkInsalubridade = marca("chkInsalubridade", "ANALAUDOINS", "Insalubridade");
    // The two boxes are indented below "Laudo" because they belong to it: AjustaDocumentos shows
    // them only while chkLaudo is checked.
    auto* h = new QHBoxLayout;
    h->addSpacing(24);
    h->addWidget(chkPericulosidade);
    h->addWidget(chkInsalubridade);
    h->addStretch(1);
    lay->addLayout(h);
    chkPCMSO = marca("chkPCMSO", "ANAPCMSO", "PCMSO");
    lcbModeloPCMSO = modelo("lcbModeloPCMSO", "MODCODIGOPCMSO", "cdsModeloPCMSO");
    linha(chkPCMSO, lcbModeloPCMSO, QStringLiteral("Modelo de PCMSO"));
    auto* ht = new QHBoxLayout;
    ht->addWidget(new QLabel(QStringLiteral("Título do Documento"), tsDocumento));
    edtTitulo = qv::registry::EditDoCampo(tsDocumento, ds, QStringLiteral("ANATITULO"));
    ht->addWidget(edtTitulo, 1);
    lay->addLayout(ht);

    grpPCMSO = new QGroupBox(QStringLiteral("Dados do PCMSO "), tsDocumento);
    grpPCMSO->setObjectName(QStringLiteral("grpPCMSO"));
    auto* lg = new QVBoxLayout(grpPCMSO);
    // This box is not bound to a field. Its state is derived in tsDocumentoShow from whether
    // ANAPCMSOLEVANTAMENTO holds text.
    chkLevantamento
        = new QCheckBox(QStringLiteral("Levantamento de condições ambientais realizado por outra empresa"), grpPCMSO);
    chkLevantamento->setObjectName(QStringLiteral("chkLevantamento"));
    lg->addWidget(chkLevantamento);
    auto* hn = new QHBoxLayout;
    hn->addWidget(new QLabel(QStringLiteral("Nome Empresa"), grpPCMSO));
    edtLevantamento = qv::registry::EditDoCampo(grpPCMSO, ds, QStringLiteral("ANAPCMSOLEVANTAMENTO"));
    hn->addWidget(edtLevantamento, 1);
    lg->addLayout(hn);
    lay->addWidget(grpPCMSO);
    connect(chkLevantamento, &QCheckBox::clicked, this, [this] { Protegido([&] { chkLevantamentoClick(); }); });

    auto* ha = new QHBoxLayout;
    ha->addStretch(1);
    btnArquivarAnalise = Botao(tsDocumento, "btnArquivarAnalise", QStringLiteral("Arquivar Análise"), 4004001,
        &TfrmAnaliseRiscoManut::btnArquivarAnaliseClick, QColor(0xCF, 0x30, 0x30));
    ha->addWidget(btnArquivarAnalise);
    lay->addLayout(ha);
    lay->addStretch(1);
}

void TfrmAnaliseRiscoManut::montaComentarios()
{
    auto* lay = new QVBoxLayout(tsComentario);
    lstComentarios = new QListWidget(tsComentario);
    lstComentarios->setObjectName(QStringLiteral("lstComentarios"));
    lstComentarios->setWordWrap(true);
    lstComentarios->setSelectionMode(QAbstractItemView::NoSelection);
    lstComentarios->setAlternatingRowColors(true);
    lstComentarios->setSpacing(4);
    lay->addWidget(lstComentarios, 1);
    lay->addWidget(new QLabel(QStringLiteral("Novo Comentário"), tsComentario));
    auto* h = new QHBoxLayout;
    // Enter in this memo sends the comment through FormKeyPress, just as the button does, instead
    // of starting a new line.
    mmIncComentario = new qv::ui::TMemo(tsComentario);
    mmIncComentario->setObjectName(QStringLiteral("mmIncComentario"));
    mmIncComentario->setMaximumHeight(80);
    h->addWidget(mmIncComentario, 1);
    btnIncComentario = Botao(tsComentario, "btnIncComentario", QStringLiteral("Comentar"), 1,
        &TfrmAnaliseRiscoManut::btnIncComentarioClick, QColor(0x00, 0x80, 0x00));
    h->addWidget(btnIncComentario, 0, Qt::AlignBottom);
    lay->addLayout(h);
}

// --- show ------------------------------------------------------------------------------

void TfrmAnaliseRiscoManut::FormShow(QObject* sender)
{
    TfrmPadrao::FormShow(sender);
    {
        qv::ui::TBusyCursor espera;
        // The template lists depend on the núcleo. By now AbreAnaliseRisco has switched the
        // session to the one of the company, so these are the templates of the company and not
        // those of the user's own núcleo.
        for (const char* n : {"cdsModeloPPRA", "cdsModeloLaudo", "cdsModeloPCMSO"})
            qv::risk::ReabreConjunto(dmArqCadastroGeral->DataSet(QLatin1String(n)), {{"NUCCODIGO", Sessao.NucCodigo}});
        for (const char* n : {"cdsTipoTelefone", "cdsTipoEndereco"}) {
            TClientDataSet* t = dmArqConsulta->DataSet(QLatin1String(n));
            // Closing first forces a new fetch; opening a dataset that is already open would keep
            // the old rows.
            t->Close();
            t->Open();
        }
    }
    // The professionals as the list shows them.
    if (analise()->Active())
        qv::risk::ReabreConjunto(
            dm()->cdsAnaProfInf, {{"ANACODIGO", nar::cdsAnaliseRisco(analise()).ANACODIGO()->Value()}});
    // The outer and inner page controls all start at their first page, whatever page was current
    // after construction.
    for (qv::ui::TPageControl* pc : {pcAnaliseRisco, pcDadosAnalise, pcDadosSetor, pcDadosGHE, pcDadosCompGHE})
        pc->SetActivePageIndex(0);
    const bool edicao = iTipoTela != 2;
    btnCancelar->setVisible(edicao);
    btnGravar->setVisible(edicao);
    btnSair->setVisible(!edicao);
    // The general lock comes first and the two finer steps after it. Both test iTipoTela
    // themselves, so they do not re-enable what the lock has just disabled.
    if (!edicao)
        aplicaModoVisualizacao();
    // Called directly because the documents page is not the active one yet, while its boxes must
    // already reflect the analysis.
    tsDocumentoShow();
    DefineBotoesStatus();
}

void TfrmAnaliseRiscoManut::aplicaModoVisualizacao()
{
    // Works on the widgets that exist at this moment, so it has to run after construction is
    // complete. Buttons with a tag other than 1 go off here; those with tag 1 need an explicit
    // decision, taken in the next loop.
    for (TcxButton* b : findChildren<TcxButton*>()) {
        if (qv::ui::Tag(b) != 1)
            b->setEnabled(false);
    }
    // Tag-1 buttons that write stay off too; searches and viewing stay on.
    for (TcxButton* b : {btnIncSetFoto, btnExcSetFoto, btnSobeProfissional, btnDesceProfissional})
        b->setEnabled(false);
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (!qobject_cast<QComboBox*>(e->parentWidget()))
            e->setReadOnly(true);
    for (QPlainTextEdit* m : findChildren<QPlainTextEdit*>())
        m->setReadOnly(true);
    for (QComboBox* c : findChildren<QComboBox*>())
        if (c != cbxSetor)
            c->setEnabled(false);
    for (QCheckBox* c : findChildren<QCheckBox*>())
        c->setEnabled(false);
}

void TfrmAnaliseRiscoManut::DefineBotoesStatus()
{
    // Hiding the three first makes the method repeatable: after a change of status, buttons of the
    // previous one do not remain.
    for (TcxButton* b : {btnOpeLiberarAnalise, btnOpeConfTecnico, btnOpeConcluiAnalise})
        b->hide();
    TClientDataSet* pro = dm()->cdsAnaProfissional;
    // No status move is offered without a row in cdsAnaProfissional, with the analysis closed, or
    // when ANAATIVA is above 0. That dataset is a different one from cdsAnaProfInf, which feeds
    // the visible list and its filter.
    if (!pro->Active() || pro->IsEmpty() || !analise()->Active()
        || nar::cdsAnaliseRisco(analise()).ANAATIVA()->AsInteger() > 0)
        return;
    // Status 1 or 4 offers release and technician check, 2 offers the technician check alone, and
    // 3 offers conclusion and release. A different value leaves the row empty.
    switch (nar::cdsAnaliseRisco(analise()).ANASTATUS()->AsInteger()) {
    case 1:
    case 4:
        btnOpeLiberarAnalise->show();
        btnOpeConfTecnico->show();
        break;
    case 2:
        btnOpeConfTecnico->show();
        break;
    case 3:
        btnOpeConcluiAnalise->show();
        btnOpeLiberarAnalise->show();
        break;
    default:
        break;
    }
    // In read-only mode the fitting buttons remain visible but disabled, so the user still sees
    // which moves the status would allow.
    if (iTipoTela == 2) {
        for (TcxButton* b : {btnOpeLiberarAnalise, btnOpeConfTecnico, btnOpeConcluiAnalise})
            b->setEnabled(false);
    }
}

void TfrmAnaliseRiscoManut::FormKeyPress(QObject* sender, QChar& key)
{
    if (key == QChar(13) && sender == mmIncComentario) {
        // Clearing the key consumes the Enter, so that the memo does not also insert a line break
        // after the comment is sent.
        key = QChar();
        btnIncComentarioClick();
        return;
    }
    // Enter in the CNAE box runs the lookup and then continues to the base handler with the key
    // intact, unlike the two other cases, which consume it and return.
    if (key == QChar(13) && sender == edtCNAE) {
        edtCNAEKeyPress(key);
    } else if (key == QChar(13) && cbxEstado
        && (sender == cbxEstado
            || (qobject_cast<QWidget*>(sender) && cbxEstado->isAncestorOf(qobject_cast<QWidget*>(sender))))) {
        // Focus goes from the state straight to the risk grade. The condition above also accepts
        // children of the state box, because the key event may come from its inner editor.
        if (QWidget* grau = findChild<QWidget*>(QStringLiteral("edtANAGRAURISCO")))
            grau->setFocus();
        key = QChar();
        return;
    }
    TfrmPadrao::FormKeyPress(sender, key);
}

// --- header ----------------------------------------------------------------------------

void TfrmAnaliseRiscoManut::edtCNAEKeyPress(QChar)
{
    // Looks up the typed code and, if it exists, copies code and description into the analysis.
    // The parameter is not used. The risk grade is left as it was; filling that is part of
    // btnPesqCNAEClick.
    TClientDataSet* cnae = dmArqConsulta->DataSet(QStringLiteral("cdsCNAE"));
    const QString codigo = edtCNAE->text().trimmed();
    qv::risk::ReabreConjunto(cnae, {{"CLICODIGO", Sessao.CliCodigo}, {"CNACODIGO", codigo}});
    // Rows coming back are not enough: Locate must find the exact code, and it also places the
    // cursor on the row that is copied below. On failure the analysis keeps its previous CNAE.
    if (codigo.isEmpty() || cnae->IsEmpty() || !cnae->Locate(QStringLiteral("CNACODIGO"), codigo)) {
        MensagemErro(QStringLiteral("Código de CNAE inválido!"), QStringLiteral("Atenção"));
        return;
    }
    if (!editando(analise()))
        analise()->Edit();
    nar::cdsAnaliseRisco(analise()).CNACODIGO()->SetValue(cnae->FieldByName(QStringLiteral("CNACODIGO"))->Value());
    nar::cdsAnaliseRisco(analise()).CNADESCRICAO()->SetValue(
        cnae->FieldByName(QStringLiteral("CNADESCRICAO"))->Value());
}

void TfrmAnaliseRiscoManut::btnPesqCNAEClick()
{
    int resultado = qv::ui::mrCancel;
    {
        std::unique_ptr<TfrmCNAEPesquisa> pesquisa(new TfrmCNAEPesquisa(nullptr));
        frmCNAEPesquisa = pesquisa.get();
        // Declared after the unique_ptr, so it runs before the window is destroyed and the global
        // pointer does not outlive the object. The inner block ends both before the result is
        // read.
        const auto esquece = qScopeGuard([] { frmCNAEPesquisa = nullptr; });
        resultado = pesquisa->LightBox();
    }
    TClientDataSet* c = dmArqConsulta->DataSet(QStringLiteral("cdsCNAE"));
    // The choice is handed over as the current row of cdsCNAE, so an OK counts only when that
    // dataset is open and has rows.
    if (resultado != qv::ui::mrOk || !c->Active() || c->IsEmpty())
        return;
    if (!editando(analise()))
        analise()->Edit();
    nar::cdsAnaliseRisco(analise()).CNACODIGO()->SetValue(c->FieldByName(QStringLiteral("CNACODIGO"))->Value());
    nar::cdsAnaliseRisco(analise()).CNADESCRICAO()->SetValue(c->FieldByName(QStringLiteral("CNADESCRICAO"))->Value());
    // A CNAE without a risk grade leaves the grade already in the analysis untouched, instead of
    // replacing it with 0.
    if (!c->FieldByName(QStringLiteral("CNAGRAURISCO"))->AsString().trimmed().isEmpty())
        nar::cdsAnaliseRisco(analise()).ANAGRAURISCO()->SetAsInteger(
            c->FieldByName(QStringLiteral("CNAGRAURISCO"))->AsInteger());
}

void TfrmAnaliseRiscoManut::btnPesqPostoClick()
{
    TClientDataSet* p = dmArqConsulta->DataSet(QStringLiteral("cdsPostoPesquisa"));
    // Closed beforehand so that an open dataset after the window returns means that a search was
    // made in it, and not that rows were left from an earlier use.
    p->Close();
    int resultado = qv::ui::mrCancel;
    {
        std::unique_ptr<TfrmPostoPesquisa> pesquisa(new TfrmPostoPesquisa(nullptr));
        frmPostoPesquisa = pesquisa.get();
        const auto esquece = qScopeGuard([] { frmPostoPesquisa = nullptr; });
        // Must be set before the window is shown, as it tells the search which company it is
        // working for.
        pesquisa->pEmpCodigo = nar::cdsEmpresa(dm()->cdsEmpresa).EMPCODIGO()->AsInteger();
        resultado = pesquisa->LightBox();
    }
    if (resultado != qv::ui::mrOk || !p->Active() || p->IsEmpty())
        return;
    if (!editando(analise()))
        analise()->Edit();
    nar::cdsAnaliseRisco(analise()).POSCODIGO()->SetValue(p->FieldByName(QStringLiteral("POSCODIGO"))->Value());
    nar::cdsAnaliseRisco(analise()).POSNOME()->SetValue(p->FieldByName(QStringLiteral("POSNOME"))->Value());
}

void TfrmAnaliseRiscoManut::dteRealizacaoExit()
{
    // Suggests the date of the visit as the issue date. It acts only while the issue date is
    // blank, so a date entered by the user is not overwritten, and a blank or invalid visit date
    // is not copied.
    if (!dteEmissao->IsBlank() || dteRealizacao->IsBlank() || !dteRealizacao->Date().isValid())
        return;
    // The typed date first, so that showing the other does not take it back.
    dteRealizacao->DataLink().UpdateRecord();
    if (!editando(analise()))
        analise()->Edit();
    nar::cdsAnaliseRisco(analise()).ANADATAEMISSAODOC()->SetAsDateTime(dteRealizacao->Date().startOfDay());
}

// --- documents -------------------------------------------------------------------------

void TfrmAnaliseRiscoManut::AjustaDocumentos()
{
    const bool visualizacao = iTipoTela == 2;
    // Reads the boxes and not the fields, so the answer is right during the click, whether or not
    // the new value has reached the record yet. The visibility of the last two boxes does not
    // alter the values stored in their fields.
    lcbModeloPPRA->setEnabled(!visualizacao && chkPPRA->isChecked());
    lcbModeloLaudo->setEnabled(!visualizacao && chkLaudo->isChecked());
    lcbModeloPCMSO->setEnabled(!visualizacao && chkPCMSO->isChecked());
    chkPericulosidade->setVisible(chkLaudo->isChecked());
    chkInsalubridade->setVisible(chkLaudo->isChecked());
}

void TfrmAnaliseRiscoManut::tsDocumentoShow()
{
    if (!analise()->Active())
        return;
    // Text in the field means that another company did the survey; a field holding only spaces
    // counts as empty and leaves the box unchecked.
    chkLevantamento->setChecked(
        !nar::cdsAnaliseRisco(analise()).ANAPCMSOLEVANTAMENTO()->AsString().trimmed().isEmpty());
    edtLevantamento->setEnabled(chkLevantamento->isChecked() && iTipoTela != 2);
    AjustaDocumentos();
}

void TfrmAnaliseRiscoManut::chkLevantamentoClick()
{
    edtLevantamento->setEnabled(chkLevantamento->isChecked());
}

// --- save ------------------------------------------------------------------------------

void TfrmAnaliseRiscoManut::focaNaAnalise(QWidget* campo)
{
    // The page is changed first, because a control on a hidden page cannot take the focus. A null
    // field just changes the page.
    pcAnaliseRisco->SetActivePage(tsEmpresa);
    if (campo)
        campo->setFocus();
}

bool TfrmAnaliseRiscoManut::ValidaAnaliseRisco()
{
    // The boxes write what they hold before the rules read the row.
    for (qv::ui::TDBDateEdit* d : {dteRealizacao, dteEmissao, dteValidade})
        d->DataLink().UpdateRecord();
    edtRazaoSocial->DataLink().UpdateRecord();
    TClientDataSet* a = analise();
    auto vazio = [a](const char* c) { return a->FieldByName(QLatin1String(c))->AsString().trimmed().isEmpty(); };
    // A date counts as missing when its field is null or when the box shows nothing but the mask.
    // The first comparison is on trimmed text, the second on the full blank mask.
    auto data = [a](const char* c, qv::ui::TDBDateEdit* d) {
        return a->FieldByName(QLatin1String(c))->IsNull() || d->Text().trimmed() == QStringLiteral("/  /")
            || d->Text() == QStringLiteral("  /  /    ");
    };
    if (vazio("ANARAZAOSOCIAL")) {
        MsgInformacao(QStringLiteral("Razão Social inválida. Verifique!"));
        edtRazaoSocial->setFocus();
        return false;
    }
    // The conditions are evaluated together, but the first failure in table order is the one
    // reported. With both the validity date and the CNAE missing, the user sees the message about
    // the date and gets the second one at the next attempt.
    const struct {
        bool falha;
        const char* texto;
        QWidget* campo;
    } regras[] = {
        {data("ANADATAREALIZACAO", dteRealizacao), "Data de Realização inválida. Verifique!", dteRealizacao},
        {data("ANADATAVALIDADE", dteValidade), "Data de Validade inválida. Verifique", dteValidade},
        {vazio("POSCODIGO") || vazio("POSNOME"), "Posto de Trabalho inválido. Verifique!", btnPesqPosto},
        {vazio("CNACODIGO") || vazio("CNADESCRICAO"), "CNAE inválido. Verifique!", edtCNAE},
    };
    for (const auto& r : regras) {
        if (!r.falha)
            continue;
        MsgInformacao(QString::fromUtf8(r.texto));
        focaNaAnalise(r.campo);
        return false;
    }
    return true;
}

bool TfrmAnaliseRiscoManut::ValidaSetor()
{
    if (TAbaLista::TemLinhas(dm()->cdsSetor))
        return true;
    MsgAlerta(QStringLiteral("Não Existe Setor Cadastrado!"));
    return false;
}

bool TfrmAnaliseRiscoManut::ValidaGHE()
{
    if (TAbaLista::TemLinhas(dm()->cdsGHE))
        return true;
    MensagemErro(QStringLiteral("Não Existe GHE Cadastrado!"), QStringLiteral("Atenção"));
    return false;
}

// Saves in a fixed order: validation, module access, sectors, analysis. It returns true only when
// the whole chain succeeded; on false the window stays open, with the analysis ready for
// correction.
bool TfrmAnaliseRiscoManut::grava()
{
    if (!ValidaAnaliseRisco())
        return false;
    const bool laudo = nar::cdsAnaliseRisco(analise()).ANALAUDO()->AsInteger() == 1;
    const bool pcmso = nar::cdsAnaliseRisco(analise()).ANAPCMSO()->AsInteger() == 1;
    // A Laudo is refused when the company's S module is "N". A PCMSO is refused only when the M
    // module is "N" for both company and session: with ModuloEmpresaM "N" and another value in
    // Sessao.ModuloM, it is accepted.
    if ((ModuloEmpresaS == QLatin1String("N") && laudo)
        || (ModuloEmpresaM == QLatin1String("N") && Sessao.ModuloM == QLatin1String("N") && pcmso)) {
        MensagemErro(QStringLiteral("Empresa sem acesso a esse tipo de Serviço!"), QStringLiteral("Atenção"));
        pcAnaliseRisco->SetActivePage(tsEmpresa);
        return false;
    }
    TClientDataSet* setores = dm()->cdsSetor;
    if (setores->Active()) {
        // The open row must be posted first, because ChangeCount counts posted changes and would
        // miss an edit still in progress.
        if (editando(setores))
            setores->Post();
        // Zero tolerated errors makes the apply stop at the first one, and the result is the
        // number of errors. A failure here returns before the analysis is posted, so it is not
        // sent after sectors that were refused.
        if (setores->ChangeCount() > 0 && setores->ApplyUpdates(0) != 0)
            return false;
    }
    if (editando(analise()))
        analise()->Post();
    if (analise()->ChangeCount() > 0 && analise()->ApplyUpdates(0) != 0) {
        // Puts the row back into edit state, so the user can go on correcting it after a refusal.
        analise()->Edit();
        return false;
    }
    // AbreAnaliseRisco checks this after the window closes. Without it the cleanup there would
    // treat the session as abandoned.
    gravado_ = true;
    qv::ui::ClearUserEdits(this);
    return true;
}

void TfrmAnaliseRiscoManut::btnGravarClick()
{
    // The window closes only after a successful save; otherwise it stays open with what was typed.
    if (grava())
        SetModalResult(qv::ui::mrOk);
}

// Two steps are needed for each dataset: Cancel drops the row being edited, and CancelUpdates
// drops changes already posted locally but not applied. With the first alone, posted changes would
// go out with a later apply.
void TfrmAnaliseRiscoManut::descarta()
{
    TClientDataSet* a = analise();
    if (a->Active()) {
        if (editando(a))
            a->Cancel();
        a->CancelUpdates();
    }
    TClientDataSet* s = dm()->cdsSetor;
    if (s->Active()) {
        if (editando(s))
            s->Cancel();
        s->CancelUpdates();
    }
}

void TfrmAnaliseRiscoManut::DescartaAoSair()
{
    descarta();
}

void TfrmAnaliseRiscoManut::btnCancelarClick()
{
    descarta();
    qv::ui::ClearUserEdits(this);
    SetModalResult(qv::ui::mrCancel);
}

void TfrmAnaliseRiscoManut::btnSairClick()
{
    // Nothing is discarded here. The result leaves gravado_ unset, and AbreAnaliseRisco cancels
    // the pending changes when ShowModal returns.
    qv::ui::ClearUserEdits(this);
    SetModalResult(qv::ui::mrCancel);
}

// --- sector tab ------------------------------------------------------------------------

void TfrmAnaliseRiscoManut::carregaSetores()
{
    TClientDataSet* s = dm()->cdsSetor;
    // While the box is being filled, cbxSetorChange returns at once. The guard resets the flag on
    // every way out, including the early return for an empty sector list.
    carregandoSetores_ = true;
    const auto fim = qScopeGuard([this] { carregandoSetores_ = false; });
    cbxSetor->clear();
    if (!s->Active() || s->IsEmpty())
        return;
    // Remembered before the loop, which moves the cursor through the whole dataset.
    const QVariant atual = nar::cdsSetor(s).SETCODIGO()->Value();
    // Keeps bound grids from following the cursor row by row. The bookmark is restored before the
    // guard enables them again, so they see the original sector.
    s->DisableControls();
    const auto libera = qScopeGuard([s] { s->EnableControls(); });
    const auto marca = s->GetBookmark();
    for (s->First(); !s->Eof(); s->Next())
        cbxSetor->addItem(nar::cdsSetor(s).SETNOME()->AsString(), nar::cdsSetor(s).SETCODIGO()->Value());
    s->GotoBookmark(marca);
    // The box carries the sector code as data, so the selection is made by code and not by name.
    // findData gives -1 when the code is absent, which leaves nothing selected and makes
    // tsSetorShow turn back.
    cbxSetor->setCurrentIndex(cbxSetor->findData(atual));
}

void TfrmAnaliseRiscoManut::tsSetorShow()
{
    // An analysis still being inserted has not been posted, so the sector page is refused and the
    // user goes back to the first page.
    if (analise()->State() == qv::data::DataSetState::Insert) {
        pcAnaliseRisco->SetActivePage(tsEmpresa);
        return;
    }
    // The box is refilled at each visit, so sectors added or renamed on the other tab show up
    // here.
    carregaSetores();
    if (cbxSetor->count() == 0 || cbxSetor->currentIndex() < 0) {
        MsgInformacao(QStringLiteral("Selecione um Setor tente novamente!"));
        pcAnaliseRisco->SetActivePage(tsEmpresa);
        return;
    }
    reabreGHE();
}

void TfrmAnaliseRiscoManut::cbxSetorChange()
{
    if (carregandoSetores_ || cbxSetor->currentIndex() < 0)
        return;
    TClientDataSet* s = dm()->cdsSetor;
    // Moves cdsSetor to the chosen sector. This is more than a check: copying reads the sector
    // name, and pasting reads the target code, from the current row of that dataset.
    if (!s->Locate(QStringLiteral("SETCODIGO"), cbxSetor->currentData())) {
        MsgInformacao(QStringLiteral("Selecione um Setor tente novamente!"));
        pcAnaliseRisco->SetActivePage(tsEmpresa);
        return;
    }
    reabreGHE();
}

void TfrmAnaliseRiscoManut::reabreGHE()
{
    qv::ui::TBusyCursor espera;
    // Takes the sector from the box, so a sector must be selected; tsSetorShow and cbxSetorChange
    // check this before calling. The dataset then holds the GHEs of that sector alone.
    qv::risk::ReabreConjunto(dm()->cdsGHE, {{"SETCODIGO", cbxSetor->currentData()}});
}

// --- GHE copy and paste ----------------------------------------------------------------

void TfrmAnaliseRiscoManut::btnCopiarGHEClick()
{
    TClientDataSet* ghe = dm()->cdsGHE;
    if (!TAbaLista::TemLinhas(ghe))
        return;
    // Without the list screen's holder there is nowhere to keep the copy.
    if (!copiado_) {
        MensagemErro(QStringLiteral("Ocorreu erro para copiar o GHE!"), QStringLiteral("Atenção"));
        return;
    }
    // Only the code and the two names are kept, not the contents. The code goes to the server when
    // pasting, and the names serve the confirmation question. A second copy replaces the first.
    copiado_->iGHECodigoMestre = nar::cdsGHE(ghe).GHECODIGO()->AsInteger();
    copiado_->sGHENomeMestre = nar::cdsGHE(ghe).GHENOME()->AsString();
    copiado_->sSetorNomeMestre = nar::cdsSetor(dm()->cdsSetor).SETNOME()->AsString();
    qv::showMessage({qv::MessageIcon::Information, QStringLiteral("Informação"),
        QStringLiteral("GHE Copiado com sucesso!"), qv::Ok, qv::Ok});
}

void TfrmAnaliseRiscoManut::btnColarGHEClick()
{
    MsgInformacao(
        QStringLiteral("Para copiar/colar um GHE, é recomendado que o cadastro do GHE que será copiado esteja "
                       "completo, pois caso haja alguma alteração para fazer, as alterações não irão propagar "
                       "para os GHEs colados, ou seja, será necessário alterar em todos os GHEs!"));
    // The advice above appears even when nothing has been copied; the handler then ends without a
    // further message.
    if (!copiado_ || !copiado_->Copiado())
        return;
    if (!MsgConfirma(QStringLiteral("Deseja colar o ") + copiado_->sGHENomeMestre + QStringLiteral(" do setor ")
                + copiado_->sSetorNomeMestre + QStringLiteral(" ?"),
            QStringLiteral("Pergunta")))
        return;
    QString nome = QStringLiteral("GHE ");
    // A cancelled box pastes nothing.
    if (!InputQuery(QStringLiteral("Insira  o nome do novo GHE"), QStringLiteral("Copia de GHE"), nome))
        return;
    if (nome.trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Nome de GHE Inválido!"));
        return;
    }
    TClientDataSet* ghe = dm()->cdsGHE;
    if (ghe->Active()) {
        // An empty dataset has no row to bookmark, so a blank bookmark stands in for it and is not
        // used for the return below.
        const auto marca = ghe->IsEmpty() ? qv::data::TBookmark() : ghe->GetBookmark();
        bool existe = false;
        ghe->DisableControls();
        {
            // The inner block ends before the message is shown, so the grid is refreshed and back
            // on its row while the user reads it.
            const auto libera = qScopeGuard([ghe] { ghe->EnableControls(); });
            // Names are compared trimmed and without regard to case, so "ghe 1 " clashes with "GHE
            // 1". Only the loaded rows are checked, which means that the same name in another
            // sector is allowed.
            for (ghe->First(); !ghe->Eof() && !existe; ghe->Next())
                existe = nar::cdsGHE(ghe).GHENOME()->AsString().trimmed().compare(nome.trimmed(), Qt::CaseInsensitive)
                    == 0;
            if (!ghe->IsEmpty())
                ghe->GotoBookmark(marca);
        }
        if (existe) {
            MsgInformacao(QStringLiteral("Já existe GHE com esse Nome nesse setor!"));
            return;
        }
    }
    {
        qv::ui::TBusyCursor espera;
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        proxy.CopiaGHEMestre(copiado_->iGHECodigoMestre, nar::cdsSetor(dm()->cdsSetor).SETCODIGO()->AsInteger(), nome,
            GeraAssinatura(QString()));
    }
    // The server makes the copy outside this dataset, so the list has to be fetched again before
    // the new GHE can appear in it.
    reabreGHE();
    ghe->Locate(QStringLiteral("GHENOME"), nome.trimmed());
}

// --- opening ---------------------------------------------------------------------------

void AbreAnaliseRisco(int modo, qv::risco::TGHECopiado* copiado)
{
    // Expects cdsEmpresa and cdsAnaliseRisco to be open on the rows to edit. The mode passed in is
    // a request: the checks below may turn it into 2, read only, or return without opening the
    // window.
    TdmArqAnaliseRisco* m = dm();
    TClientDataSet* empresa = m->cdsEmpresa;
    TClientDataSet* analise = m->cdsAnaliseRisco;
    const int empCodigo = nar::cdsEmpresa(empresa).EMPCODIGO()->AsInteger();
    {
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        // Asked with the session's own NucCodigo, before the guard further down switches the
        // session to the núcleo of the company.
        ModuloEmpresaM = proxy.ValidaModulo(Sessao.NucCodigo, empCodigo, QStringLiteral("M"));
        ModuloEmpresaS = proxy.ValidaModulo(Sessao.NucCodigo, empCodigo, QStringLiteral("S"));
    }
    // One module is enough to get in. What the missing one excludes is checked by grava when
    // saving.
    if (ModuloEmpresaM == QLatin1String("N") && ModuloEmpresaS == QLatin1String("N")) {
        MsgInformacao(QStringLiteral("Empresa sem acesso a esse tipo de Serviço!"));
        return;
    }
    // Everything the editor does runs in the company's núcleo and customer.
    qv::risco::GuardaSessaoNucleo sessao(
        nar::cdsEmpresa(empresa).NUCCODIGO()->AsInteger(), nar::cdsEmpresa(empresa).CLICODIGO()->AsInteger());
    // Created after the session guard and therefore destroyed before it, so the form still sees
    // the company's núcleo while it is being torn down.
    std::unique_ptr<TfrmAnaliseRiscoManut> editor(new TfrmAnaliseRiscoManut(nullptr, copiado));
    const auto nivel = NivelAcesso(qv::ui::ScreenCode(4004001));
    // A missing access level counts as not permitted. The permission matters only for an active
    // analysis, where it lifts the read-only rule.
    const bool liberado = nivel && nivel->NIVOPERA == 1;
    const bool ativa = nar::cdsAnaliseRisco(analise).ANAATIVA()->AsInteger() > 0;
    if (ativa && !liberado) {
        MsgInformacao(QStringLiteral("Análise Ativa, disponível somente para leitura !"));
        modo = 2;
    }
    // A restriction on the company forces read only for everyone, including users whose permission
    // would let them edit an active analysis.
    if (nar::cdsEmpresa(empresa).EMPBLOQGERAL()->AsInteger() == 1) {
        MsgInformacao(QStringLiteral("Empresa com Restrição no cadastro!"));
        modo = 2;
    }
    // Put into edit state in read-only mode as well. The cleanup after ShowModal ends that state
    // when nothing was saved.
    if (!editando(analise))
        analise->Edit();
    // Must be set before ShowModal, because FormShow derives buttons, locks and document boxes
    // from it.
    editor->iTipoTela = modo;
    // Status 4 on an active analysis is not opened at all without the permission, not even for
    // reading. The pending states of company and analysis are undone first, since the cleanup at
    // the end is not reached.
    if (nar::cdsAnaliseRisco(analise).ANASTATUS()->AsInteger() == 4 && ativa && !liberado) {
        MsgInformacao(QStringLiteral("Analise de Risco Finalizada, não é possível editá-la!"));
        if (editando(empresa))
            empresa->Cancel();
        empresa->CancelUpdates();
        analise->Cancel();
        return;
    }
    // The details are loaded only once it is certain that the window will open, and before it
    // does, as FormShow reads the professionals to choose the status buttons.
    AbreDadosAnaliseRisco(nar::cdsAnaliseRisco(analise).ANACODIGO()->AsInteger());
    editor->ShowModal();
    // Whatever closed the editor without saving (Esc, the close box, "Sair") leaves
    // nothing pending for a later apply.
    if (!editor->Gravado()) {
        // After "Cancelar" the same work has been done by descarta, and this pass finds nothing
        // left to cancel. The sectors are included because grava applies them together with the
        // analysis.
        if (editando(analise))
            analise->Cancel();
        analise->CancelUpdates();
        TClientDataSet* s = m->cdsSetor;
        if (s->Active()) {
            if (editando(s))
                s->Cancel();
            s->CancelUpdates();
        }
    }
}

#include "moc_analiseriscomanut.cpp"
