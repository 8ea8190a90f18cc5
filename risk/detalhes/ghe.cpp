/*
 * Builds the dialogs that edit a GHE, its hazard items, characteristics, schedule, photos and EPI,
 * and the equipment of an analysis, bound to datasets of dmArqAnaliseRisco, which must exist
 * before a dialog is made. Constructors lay out the controls and register the required fields, and
 * the Valida overrides add the rules that depend on more than one value. Searches and typed codes
 * copy what they find into the current row, putting it in edit first. Hazard items take their own
 * path: ManterPericulosidadeGHE saves a GHE still in edit, shows the item dialog and applies the
 * item through the GHE.
 */
#include "risk/detalhes/ghe.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/catalog/ArqConsulta.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/forms/padraofilho.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/sys/error.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"
#include "risk/cadastros/equipamento.h"
#include "risk/cadastros/foto.h"
#include "risk/cadastros/protecao.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/comum/comum.h"
#include "risk/datamodules/ArqAnaliseRisco.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <memory>

using qv::data::TClientDataSet;
using qv::data::TField;

namespace nar = catalogo::ArqAnaliseRisco;
namespace ncg = catalogo::ArqCadastroGeral;

namespace nco = catalogo::ArqConsulta;

// --- TfrmAnaliseRiscoGHE -------------------------------------------------------------------

const QString& TfrmAnaliseRiscoGHE::ConclusaoInsalubridadePadrao()
{
    // Built on the first call and shared afterwards, so the returned reference stays valid for the
    // life of the program. The wording denies any exposure, which is why
    // btnInsalubridadePadraoClick changes the flag and the grade along with it.
    static const QString t = QStringLiteral(
        "Conforme NR-15 e seus anexos, conclui-se que as atividades desenvolvidas por este GHE não expõe os "
        "trabalhadores a atividades e operações nocivas a saúde, não fazendo jus ao pagamento do adicional de "
        "insalubridade.");
    return t;
}

const QString& TfrmAnaliseRiscoGHE::ConclusaoPericulosidadePadrao()
{
    // Same lifetime as the insalubrity text. PericulosidadePadrao writes it into the GHE's
    // conclusion, where the user can still edit it.
    static const QString t = QStringLiteral(
        "Conforme NR-16 da portaria 3214/78 e Decreto 93.412/86, conclui-se que as atividades desenvolvidas por este "
        "GHE não expõe os trabalhadores a condições e operações perigosas, não fazendo jus ao pagamento do adicional "
        "de periculosidade.");
    return t;
}

TfrmAnaliseRiscoGHE::TfrmAnaliseRiscoGHE(QWidget* parent) : TfrmPadraoFilho(parent, dmArqAnaliseRisco->dsGHE)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoGHE"));
    SetCaption(QStringLiteral("Manutenção - Grupo Homogêneo de Exposição - GHE"));
    SemBotoesTitulo();
    resize(820, 640);

    TPainelCampos& c = Campos();
    QGridLayout* g = c.Grade();
    edtGHECodigo = c.Liga<qv::ui::TDBEdit>("edtGHECodigo", nar::cdsGHE::Campo::GHECODIGO.data());
    edtGHECodigo->setReadOnly(true);
    edtGHECodigo->setFocusPolicy(Qt::NoFocus);
    edtGHECodigo->setMaximumWidth(90);
    edtGHENome = c.Liga<qv::ui::TDBEdit>("edtGHENome", nar::cdsGHE::Campo::GHENOME.data());
    edtGHEJornada = c.Liga<qv::ui::TDBEdit>("edtGHEJornada", nar::cdsGHE::Campo::GHEJORNADA.data());
    edtGHERepouso = c.Liga<qv::ui::TDBEdit>("edtGHERepouso", nar::cdsGHE::Campo::GHEREPOUSO.data());
    // Kept as typed.
    qv::ui::SetTag(edtGHEJornada, 1);
    qv::ui::SetTag(edtGHERepouso, 1);
    chkGHECarExcessao = c.Marca(
        "chkGHECarExcessao", QStringLiteral("Excessão de Características"), nar::cdsGHE::Campo::GHECAREXCESSAO.data());
    // Captions and stored values pair up by position: choosing "Implementa", the third caption,
    // stores "3". Reordering one list without the other would change the meaning of rows already
    // saved.
    rgUtilizaEPC = c.Opcoes("rgUtilizaEPC", QStringLiteral("Utiliza EPC"),
        {QStringLiteral("Não se aplica"), QStringLiteral("Não implementa"), QStringLiteral("Implementa")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}, nar::cdsGHE::Campo::GHEUTILIZAEPC.data());
    rgEPCEficaz = c.Opcoes("rgEPCEficaz", QStringLiteral("EPC Eficaz"), {QStringLiteral("Sim"), QStringLiteral("Não")},
        {QStringLiteral("1"), QStringLiteral("0")}, nar::cdsGHE::Campo::GHEEPCEFICAZ.data());
    // Each entry takes two grid rows, the label on linha and the control on the row below. Jornada
    // has linha 2, so its label is on row 2 and its edit on row 3; that leaves row 4 for the
    // options and row 5 for the pages, which take the spare height.
    const struct {
        const char* rotulo;
        QWidget* w;
        int linha, coluna, colunas;
    } topo[] = {{"Código", edtGHECodigo, 0, 0, 1}, {"Nome", edtGHENome, 0, 1, 3}, {"Jornada", edtGHEJornada, 2, 0, 2},
        {"Repouso", edtGHERepouso, 2, 2, 2}};
    for (const auto& t : topo) {
        g->addWidget(new QLabel(QString::fromUtf8(t.rotulo), Panel2), t.linha, t.coluna, 1, t.colunas);
        g->addWidget(t.w, t.linha + 1, t.coluna, 1, t.colunas);
    }
    g->addWidget(chkGHECarExcessao, 4, 0, 1, 1);
    g->addWidget(rgUtilizaEPC, 4, 1, 1, 2);
    g->addWidget(rgEPCEficaz, 4, 3, 1, 1);

    pcGHE = new qv::ui::TPageControl(Panel2);
    pcGHE->setObjectName(QStringLiteral("pcGHE"));
    g->addWidget(pcGHE, 5, 0, 1, 4);
    g->setRowStretch(5, 1);
    tsPericulosidade = new qv::ui::TTabSheet(pcGHE, QStringLiteral("Atividades Periculosa/Insalubre"));
    tsPericulosidade->setObjectName(QStringLiteral("tsPericulosidade"));
    tsInsalubridade = new qv::ui::TTabSheet(pcGHE, QStringLiteral("Insalubridade"));
    tsInsalubridade->setObjectName(QStringLiteral("tsInsalubridade"));
    tsConclusaoPPRA = new qv::ui::TTabSheet(pcGHE, QStringLiteral("Conclusão do PPRA"));
    tsConclusaoPPRA->setObjectName(QStringLiteral("tsConclusaoPPRA"));

    // The hazard tab.
    auto* lp = new QVBoxLayout(tsPericulosidade);
    grpAtividades = new QGroupBox(QStringLiteral(" Atividades Realizadas "), tsPericulosidade);
    grpAtividades->setObjectName(QStringLiteral("grpAtividades"));
    auto* la = new QVBoxLayout(grpAtividades);
    grdPericulosidade = new qv::ui::TDBGrid(grpAtividades);
    grdPericulosidade->setObjectName(QStringLiteral("grdPericulosidade"));
    // The data source is made for this dialog and has it as owner, while the dataset belongs to
    // the data module and stays open after the dialog is gone.
    grdPericulosidade->SetDataSource(new qv::data::TDataSource(dmArqAnaliseRisco->cdsGHEPericulosidade, this));
    grdPericulosidade->AddColumn(nar::cdsGHEPericulosidade::Campo::CATDESCRICAO, QStringLiteral("Categoria"), 220);
    grdPericulosidade->AddColumn(nar::cdsGHEPericulosidade::Campo::TPPERDESCRICAO, QStringLiteral("Atividade"), 320);
    grdPericulosidade->AddColumn(nar::cdsGHEPericulosidade::Campo::TPPCODESOCIAL, QStringLiteral("Cód. eSocial"), 90);
    la->addWidget(grdPericulosidade, 1);
    btnIncPericulosidade = Botao(grpAtividades, "btnIncPericulosidade", QStringLiteral("Novo"), 1,
        &TfrmAnaliseRiscoGHE::btnIncPericulosidadeClick);
    btnAltPericulosidade = Botao(grpAtividades, "btnAltPericulosidade", QStringLiteral("Editar"), 1,
        &TfrmAnaliseRiscoGHE::btnAltPericulosidadeClick);
    btnExcPericulosidade = Botao(grpAtividades, "btnExcPericulosidade", QStringLiteral("Excluir"), 1,
        &TfrmAnaliseRiscoGHE::btnExcPericulosidadeClick);
    btnPericulosidadePadrao = BotaoPadrao(
        grpAtividades, "btnPericulosidadePadrao", QStringLiteral("Gerar conclusão de Periculosidade Padrão"), 1);
    LigaBotao(btnPericulosidadePadrao, this, &TfrmAnaliseRiscoGHE::btnPericulosidadePadraoClick);
    la->addWidget(c.Lado(
        {btnIncPericulosidade, btnAltPericulosidade, btnExcPericulosidade, btnPericulosidadePadrao}, grpAtividades));
    lp->addWidget(grpAtividades, 1);
    mmoGHEPerObs = c.Liga<qv::ui::TDBMemo>("mmoGHEPerObs", nar::cdsGHE::Campo::GHEPEROBS.data(), tsPericulosidade);
    mmoConcPericulosidade = c.Liga<qv::ui::TDBMemo>(
        "mmoConcPericulosidade", nar::cdsGHE::Campo::GHECONCPERICULOSIDADE.data(), tsPericulosidade);
    lp->addWidget(new QLabel(QStringLiteral("Observações"), tsPericulosidade));
    lp->addWidget(mmoGHEPerObs);
    lp->addWidget(new QLabel(QStringLiteral("Conclusão de Periculosidade"), tsPericulosidade));
    lp->addWidget(mmoConcPericulosidade);

    // The insalubrity tab.
    auto* li = new QVBoxLayout(tsInsalubridade);
    rgInsalubridade
        = c.Opcoes("rgInsalubridade", QStringLiteral("Insalubridade"), {QStringLiteral("Sim"), QStringLiteral("Não")},
            {QStringLiteral("1"), QStringLiteral("0")}, nar::cdsGHE::Campo::GHEINSALUBRIDADE.data(), tsInsalubridade);
    connect(rgInsalubridade, &qv::ui::TRadioGroup::OnClick, this, [this] {
        Protegido([&] {
            // The choice is written at once, so that the checks below follow it.
            if (qv::data::Editando(linha_))
                linha_->Post();
            AjustaInsalubridade();
        });
    });
    // The row keeps the position of the grade, not its percentage: "Médio (20%)" is stored as "2".
    rgGrau = c.Opcoes("rgGrau", QStringLiteral("Grau"),
        {QStringLiteral("Mínimo (10%)"), QStringLiteral("Médio (20%)"), QStringLiteral("Máximo (40%)")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
        nar::cdsGHE::Campo::GHEGRAUINSALUBRIDADE.data(), tsInsalubridade);
    chkInsFis = c.Marca("chkInsFis", QStringLiteral("Físico"), nar::cdsGHE::Campo::GHEINSFIS.data(), tsInsalubridade);
    chkInsQui = c.Marca("chkInsQui", QStringLiteral("Químico"), nar::cdsGHE::Campo::GHEINSQUI.data(), tsInsalubridade);
    chkInsBio
        = c.Marca("chkInsBio", QStringLiteral("Biológico"), nar::cdsGHE::Campo::GHEINSBIO.data(), tsInsalubridade);
    btnInsalubridadePadrao
        = Botao(tsInsalubridade, "btnInsalubridadePadrao", QStringLiteral("Gerar conclusão de Insalubridade Padrão"), 1,
            &TfrmAnaliseRiscoGHE::btnInsalubridadePadraoClick);
    li->addWidget(c.Lado({rgInsalubridade, rgGrau}, tsInsalubridade));
    li->addWidget(c.Lado({chkInsFis, chkInsQui, chkInsBio}, tsInsalubridade));
    mmoConcInsalubridade = c.Liga<qv::ui::TDBMemo>(
        "mmoConcInsalubridade", nar::cdsGHE::Campo::GHECONCINSALUBRIDADE.data(), tsInsalubridade);
    li->addWidget(new QLabel(QStringLiteral("Conclusão"), tsInsalubridade));
    li->addWidget(mmoConcInsalubridade, 1);
    li->addWidget(c.Lado({btnInsalubridadePadrao}, tsInsalubridade));
    // The flag can change while another page is in front, for instance when saving a hazard item
    // reopens the GHE, so the controls are matched to the row again each time this page comes up.
    connect(pcGHE, &qv::ui::TPageControl::OnChange, this, [this] {
        if (pcGHE->ActivePage() == tsInsalubridade)
            Protegido([&] { AjustaInsalubridade(); });
    });

    // The PPRA's conclusion.
    auto* lc = new QVBoxLayout(tsConclusaoPPRA);
    mmoConcPPRA = c.Liga<qv::ui::TDBMemo>("mmoConcPPRA", nar::cdsGHE::Campo::GHECONCPPRA.data(), tsConclusaoPPRA);
    lc->addWidget(mmoConcPPRA);
    // The name is the one field required outright; the insalubrity conclusion depends on the flag
    // and is checked in Valida.
    Exige({{nar::cdsGHE::Campo::GHENOME, QStringLiteral("Nome do GHE inválido"), edtGHENome}});
}

// Opens or closes the two report pages according to what the analysis was designated for. A closed
// page also has its flag set to 0, so the GHE cannot keep a "yes" that nobody can reach: (true,
// false) leaves the hazard flag alone and zeroes GHEINSALUBRIDADE. Call it before the dialog is
// shown, since FormShow picks the first page from what is enabled here.
void TfrmAnaliseRiscoGHE::AbasDoLaudo(bool periculosidade, bool insalubridade)
{
    tsPericulosidade->setEnabled(periculosidade);
    tsInsalubridade->setEnabled(insalubridade);
    // With both pages open the row is not put in edit, so merely opening the dialog creates no
    // pending change.
    if (periculosidade && insalubridade)
        return;
    editaGHE();
    if (!periculosidade)
        nar::cdsGHE(linha_).GHEPERICULOSIDADE()->SetAsInteger(0);
    if (!insalubridade)
        nar::cdsGHE(linha_).GHEINSALUBRIDADE()->SetAsInteger(0);
}

void TfrmAnaliseRiscoGHE::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    // Starts on the first page that is open. The PPRA conclusion is the fallback because
    // AbasDoLaudo does not disable it.
    if (tsPericulosidade->isEnabled())
        pcGHE->SetActivePage(tsPericulosidade);
    else if (tsInsalubridade->isEnabled())
        pcGHE->SetActivePage(tsInsalubridade);
    else
        pcGHE->SetActivePage(tsConclusaoPPRA);
    // Needed even when the insalubrity page is not the one in front: the enabled state has to
    // match the loaded row before the user gets there.
    AjustaInsalubridade();
    edtGHENome->setFocus(Qt::OtherFocusReason);
}

void TfrmAnaliseRiscoGHE::AjustaInsalubridade()
{
    // Reads the field and not the radio group, so whoever changes the flag must have written it to
    // the row before calling. Only the value 1 enables the agents and the grade; values already
    // stored in them are kept, not cleared.
    const bool sim = nar::cdsGHE(linha_).GHEINSALUBRIDADE()->AsInteger() == 1;
    for (QWidget* w : std::initializer_list<QWidget*>{chkInsFis, chkInsQui, chkInsBio, rgGrau})
        w->setEnabled(sim);
}

void TfrmAnaliseRiscoGHE::editaGHE()
{
    // A row already in edit or insert is left as it is, so a new GHE stays an insertion and what
    // was typed is kept.
    if (!qv::data::Editando(linha_))
        linha_->Edit();
}

// Writes the standard conclusion together with the values that agree with it, replacing any
// conclusion already typed. The row is left in edit; "Gravar" saves it and "Cancelar" can still
// undo it.
void TfrmAnaliseRiscoGHE::btnInsalubridadePadraoClick()
{
    // AbasDoLaudo decides this: a page closed there means that the analysis does not cover this
    // report.
    if (!tsInsalubridade->isEnabled()) {
        MsgInformacao(QStringLiteral("Análise de Risco não foi designada para operações de um Laudo Ambiental !"));
        return;
    }
    editaGHE();
    // The text says the GHE's workers are not exposed: the GHE is not
    // insalubrious, and has no grade.
    nar::cdsGHE(linha_).GHEINSALUBRIDADE()->SetAsInteger(0);
    nar::cdsGHE(linha_).GHEGRAUINSALUBRIDADE()->Clear();
    nar::cdsGHE(linha_).GHECONCINSALUBRIDADE()->SetAsString(ConclusaoInsalubridadePadrao());
    // The flag was set in code, so the agents and the grade are disabled here explicitly instead
    // of waiting for a click on the radio group.
    AjustaInsalubridade();
}

void TfrmAnaliseRiscoGHE::btnPericulosidadePadraoClick()
{
    PericulosidadePadrao(nar::cdsGHE(linha_).GHECODIGO()->AsInteger());
}

// Puts the standard text in the conclusion of the current GHE row, replacing what was there. It
// leaves the row in edit and touches neither the hazard items nor the hazard flag.
void TfrmAnaliseRiscoGHE::PericulosidadePadrao(int)
{
    // The group is not disabled directly: Qt disables a widget together with its parent, so this
    // turns false when AbasDoLaudo closes the hazard page.
    if (!grpAtividades->isEnabled()) {
        MsgInformacao(QStringLiteral("Análise de Risco não foi designada para operações de um Laudo Ambiental !"));
        return;
    }
    editaGHE();
    nar::cdsGHE(linha_).GHECONCPERICULOSIDADE()->SetAsString(ConclusaoPericulosidadePadrao());
}

// Adds a hazard item; 3 is the action that appends. On a false return erro carries the reason to
// show.
void TfrmAnaliseRiscoGHE::btnIncPericulosidadeClick()
{
    // Text still in a control must reach the row first, because ManterPericulosidadeGHE posts,
    // applies and reopens the GHE, and the reopened row would replace what had not been written.
    dsLinha->updateData();
    QString erro;
    if (!ManterPericulosidadeGHE(3, erro))
        MensagemErro(erro, QStringLiteral("Atenção"));
}

void TfrmAnaliseRiscoGHE::btnAltPericulosidadeClick()
{
    // Same reason as when adding: the GHE is saved and reopened before the item is edited, here
    // with action 2.
    dsLinha->updateData();
    QString erro;
    if (!ManterPericulosidadeGHE(2, erro))
        MensagemErro(erro, QStringLiteral("Atenção"));
}

// Removes the current hazard item after a confirmation; a closed or empty list is ignored without
// a message.
void TfrmAnaliseRiscoGHE::btnExcPericulosidadeClick()
{
    TClientDataSet* itens = dmArqAnaliseRisco->cdsGHEPericulosidade;
    if (!itens->Active() || itens->IsEmpty())
        return;
    if (!MsgConfirma(QStringLiteral("Deseja excluir o Regitro?")))
        return;
    itens->Delete();
    // The items are saved through the GHE, so the deletion is applied on the GHE's dataset. It
    // goes out right away instead of waiting for "Gravar", and once applied it is no longer
    // something "Cancelar" can bring back.
    linha_->ApplyUpdates(0);
}

// The first member of each entry is the condition that refuses the save, not the one that allows
// it. A GHE flagged 1 with a conclusion of blanks only is refused, since the text is trimmed; one
// flagged 0 passes with no conclusion.
bool TfrmAnaliseRiscoGHE::Valida()
{
    return Confere({{nar::cdsGHE(linha_).GHEINSALUBRIDADE()->AsInteger() == 1
            && nar::cdsGHE(linha_).GHECONCINSALUBRIDADE()->AsString().trimmed().isEmpty(),
        QStringLiteral("Informe a conclusão da Insalubridade"), mmoConcInsalubridade}});
}

// Discards on the GHE and on the sector, so that neither keeps a half-made change for a later
// apply to send.
void TfrmAnaliseRiscoGHE::Descarta()
{
    for (TClientDataSet* d : {dmArqAnaliseRisco->cdsGHE, dmArqAnaliseRisco->cdsSetor}) {
        if (!d->Active())
            continue;
        // The order matters: the row in edit is abandoned first, then the changes posted but not
        // yet applied are dropped.
        d->Cancel();
        d->CancelUpdates();
    }
}

// --- hazard items ----------------------------------------------------------------------

TfrmAnaliseRiscoPericulosidade::TfrmAnaliseRiscoPericulosidade(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAnaliseRisco->cdsGHEPericulosidade, dmArqAnaliseRisco->cdsGHE)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoPericulosidade"));
    SetCaption(QStringLiteral("Cadastro - Periculosidade"));
    resize(620, 330);
    edtCatDescricao
        = Campos().Liga<qv::ui::TDBEdit>("edtCatDescricao", nar::cdsGHEPericulosidade::Campo::CATDESCRICAO.data());
    edtTppCodESocial
        = Campos().Liga<qv::ui::TDBEdit>("edtTppCodESocial", nar::cdsGHEPericulosidade::Campo::TPPCODESOCIAL.data());
    mmoTpperDescricao
        = Campos().Liga<qv::ui::TDBMemo>("mmoTpperDescricao", nar::cdsGHEPericulosidade::Campo::TPPERDESCRICAO.data());
    // The texts describe a registered type and must agree with its codes, so they are not typed:
    // btnPesqTipoClick fills them together with the codes.
    edtCatDescricao->setReadOnly(true);
    edtTppCodESocial->setReadOnly(true);
    edtTppCodESocial->setMaximumWidth(110);
    mmoTpperDescricao->setReadOnly(true);
    btnPesqTipo = BotaoPadrao(Panel2, "btnPesqTipo", QString(), 1);
    LigaBotao(btnPesqTipo, this, &TfrmAnaliseRiscoPericulosidade::btnPesqTipoClick);
    auto* l = new QWidget(Panel2);
    auto* ll = new QHBoxLayout(l);
    ll->setContentsMargins(0, 0, 0, 0);
    ll->addWidget(edtCatDescricao, 1);
    ll->addWidget(btnPesqTipo);
    Campos()
        .Linha(QStringLiteral("Categoria"), l)
        .Linha(QStringLiteral("Código eSocial"), edtTppCodESocial)
        .Linha(QStringLiteral("Atividade"), mmoTpperDescricao);
    // The description stands for the whole choice. The focus goes to the search button, as the
    // read-only text could not be corrected by typing.
    Exige({{nar::cdsGHEPericulosidade::Campo::TPPERDESCRICAO,
        QStringLiteral("Tipo de Insalubridade/Periculosidade inválida!"), btnPesqTipo}});
    // "Gravar" posts the item, which ManterPericulosidadeGHE saves with the
    // GHE; the texts come from the search as they are.
    SemAplicar();
    SemNormalizar();
}

// Lets the user pick a type and copies its category, codes and texts into the item. A false return
// is a failed search, reported with its reason and leaving the row untouched; closing the search
// without a choice is not a failure.
void TfrmAnaliseRiscoPericulosidade::btnPesqTipoClick()
{
    int cat = 0;
    int tipo = 0;
    QString catDescricao, tipoDescricao, codESocial, erro;
    if (!PesquisarTipoPericulosidade(cat, catDescricao, tipo, tipoDescricao, codESocial, erro)) {
        MensagemErro(
            QStringLiteral("Problemas para seleção do item.") + QLatin1Char('\n') + erro, QStringLiteral("Atenção"));
        return;
    }
    if (!qv::data::Editando(linha_))
        linha_->Edit();
    // A search closed without a choice gives empty values: the type is cleared.
    auto inteiro = [](TField* f, int v) {
        // Code 0 means that nothing was chosen and is stored as null, not as a code. With cat and
        // tipo both 0, the two codes are cleared and the texts become empty, and the required
        // description then stops "Gravar".
        if (v == 0)
            f->Clear();
        else
            f->SetAsInteger(v);
    };
    inteiro(nar::cdsGHEPericulosidade(linha_).CATCODIGO(), cat);
    nar::cdsGHEPericulosidade(linha_).CATDESCRICAO()->SetAsString(catDescricao);
    inteiro(nar::cdsGHEPericulosidade(linha_).TPPERCODIGO(), tipo);
    nar::cdsGHEPericulosidade(linha_).TPPERDESCRICAO()->SetAsString(tipoDescricao);
    nar::cdsGHEPericulosidade(linha_).TPPCODESOCIAL()->SetAsString(codESocial);
}

bool TfrmAnaliseRiscoPericulosidade::AntesDeAplicar()
{
    // The data module refuses a type the GHE already has (it says so) and the
    // item stays in edit for another type.
    if (qv::data::Editando(linha_))
        linha_->Post();
    return true;
}

// Adds (3) or edits (2) a hazard item of the current GHE, from the saving of the GHE to the saving
// of the item. Errors thrown inside are meant to come back as a false return with the text in
// Erro, so callers test the result instead of catching. The dialog works on the data module's
// current rows, which must be positioned beforehand.
bool ManterPericulosidadeGHE(int Acao, QString& Erro)
{
    return qv::risk::RotinaSemFalha(Erro, [&] {
        // Owned here and without a parent window, so the dialog is destroyed on every way out,
        // including the throws below.
        auto tela = std::make_unique<TfrmAnaliseRiscoPericulosidade>(nullptr);
        TClientDataSet* ghe = dmArqAnaliseRisco->cdsGHE;
        TClientDataSet* itens = dmArqAnaliseRisco->cdsGHEPericulosidade;
        // Saves the GHE with whatever items are pending under it. It serves twice: before the
        // dialog for a GHE still in edit, and after it for the item.
        auto aplica = [ghe] {
            // The result is the number of errors and none is tolerated, so a single refused row
            // stops the routine before the reopening below, which would lose the pending changes.
            if (ghe->ApplyUpdates(0) > 0)
                throw qv::sys::Error(QStringLiteral("O GHE não foi gravado."));
            // A new GHE (and its new items) then carry the keys the server gave.
            ReabreConjunto(ghe, nar::cdsGHE::Campo::GHECODIGO);
        };
        // A new GHE exists on the server before its first item.
        if (qv::data::Editando(ghe)) {
            // Without the post, the values still in edit would not be among the changes applied.
            ghe->Post();
            aplica();
        }
        // Both refusals below come after a GHE in edit was already saved, so a false return does
        // not mean that the GHE is unchanged.
        if (Acao == 2) {
            // Checked after the GHE may have been reopened, so it looks at the items as they now
            // stand.
            if (!itens->Active() || itens->IsEmpty())
                throw qv::sys::Error(QStringLiteral("Não existe informações para editar!"));
            itens->Edit();
        } else if (Acao == 3) {
            // The new item joins the GHE row that is current now, which is why the GHE had to be
            // saved and reopened first.
            itens->Append();
        } else {
            throw qv::sys::Error(QStringLiteral("Não é possível realizar essa ação"));
        }
        // By now the dialog has posted the item locally, and this sends it. With any other result
        // nothing more is applied, but a GHE saved before the dialog stays saved.
        if (tela->ShowModal() == qv::ui::mrOk)
            aplica();
    });
}

// --- TfrmAnaliseRiscoGHECaracteristica -----------------------------------------------------

TfrmAnaliseRiscoGHECaracteristica::TfrmAnaliseRiscoGHECaracteristica(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAnaliseRisco->cdsGHECaracteristica, dmArqAnaliseRisco->cdsGHE)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoGHECaracteristica"));
    SetCaption(QStringLiteral("Manutenção - Caracteristica do GHE"));
    SemBotoesTitulo();
    resize(460, 170);
    edtCarDescricao
        = Campos().Liga<qv::ui::TDBEdit>("edtCarDescricao", nar::cdsGHECaracteristica::Campo::CARDESCRICAO.data());
    edtCarValor = Campos().Liga<qv::ui::TDBEdit>("edtCarValor", nar::cdsGHECaracteristica::Campo::CARVALOR.data());
    Campos().Linha(QStringLiteral("Característica"), edtCarDescricao).Linha(QStringLiteral("Descrição"), edtCarValor);
    // The value is the last field to fill in, so Enter there saves without a trip to the button.
    EnterGrava(edtCarValor);
    // One message serves both fields, because a characteristic without a value says as little as a
    // value without its characteristic.
    const QString invalidos = QStringLiteral("Dados de Caracteristicas inválidos!");
    Exige({{nar::cdsGHECaracteristica::Campo::CARDESCRICAO, invalidos, edtCarDescricao},
        {nar::cdsGHECaracteristica::Campo::CARVALOR, invalidos, edtCarDescricao}});
}

// Supplies only the datasets, the GHE's schedule under the GHE, and the message for a missing
// priority; controls and checks come from TfrmCronogramaDetalhe.
TfrmAnaliseRiscoCronograma::TfrmAnaliseRiscoCronograma(QWidget* parent)
    : TfrmCronogramaDetalhe(parent, dmArqAnaliseRisco->cdsGHECronograma, dmArqAnaliseRisco->cdsGHE,
        QStringLiteral("Digite a Prioridade do Cronograna"))
{
    setObjectName(QStringLiteral("frmAnaliseRiscoCronograma"));
}

// --- TfrmAnaliseRiscoGHEFoto ---------------------------------------------------------------

TfrmAnaliseRiscoGHEFoto::TfrmAnaliseRiscoGHEFoto(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAnaliseRisco->cdsGHEFoto, dmArqAnaliseRisco->cdsGHE)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoGHEFoto"));
    SetCaption(QStringLiteral("Manutenção - Fotos de GHE"));
    SemBotoesTitulo();
    resize(520, 520);
    edtFotCodigo = Campos().Liga<qv::ui::TDBEdit>("edtFotCodigo", nar::cdsGHEFoto::Campo::FOTCODIGO.data());
    // The code identifies the photo and is for display only, so it also stays out of the tab
    // order.
    edtFotCodigo->setReadOnly(true);
    edtFotCodigo->setFocusPolicy(Qt::NoFocus);
    edtFotCodigo->setMaximumWidth(90);
    edtFotComentario = Campos().Liga<qv::ui::TDBEdit>("edtFotComentario", nar::cdsGHEFoto::Campo::FOTCOMENTARIO.data());
    btnPesquisar = BotaoPadrao(Panel2, "btnPesquisar", QStringLiteral("Pesquisar"), 1);
    btnPesquisar->setToolTip(QStringLiteral("As imagens deverão obrigatoriamente estar na extenção JPEG"));
    LigaBotao(btnPesquisar, this, &TfrmAnaliseRiscoGHEFoto::btnPesquisarClick);
    imgFoto = Campos().Liga<qv::ui::TDBImage>("imgFoto", "FOTO");
    imgFoto->Stretch = false; // the image's proportions
    imgFoto->setMinimumSize(480, 320);
    imgFoto->setAlignment(Qt::AlignCenter);
    imgFoto->setFrameShape(QFrame::Box);
    TPainelCampos& c = Campos();
    c.Linha(QStringLiteral("Código"), edtFotCodigo)
        .Linha(QStringLiteral("Comentário"), c.Lado({edtFotComentario, btnPesquisar}));
    edtFotComentario->setMinimumWidth(360);
    c.Linha(QString(), imgFoto);
    c.Grade()->setRowStretch(4, 1); // the picture takes the room
}

// Brings a picture from disk into the current photo row; nothing is applied until "Gravar".
void TfrmAnaliseRiscoGHEFoto::btnPesquisarClick()
{
    // The import is handed the field itself to fill, so the row has to accept changes beforehand.
    if (!qv::data::Editando(linha_))
        linha_->Edit();
    qv::risk::ImportarFoto(nar::cdsGHEFoto(linha_).FOTO(), this);
}

bool TfrmAnaliseRiscoGHEFoto::Valida()
{
    // A field that is not null but holds no bytes also counts as having no photo. The focus goes
    // to the search button, the control that can supply one.
    TField* foto = nar::cdsGHEFoto(linha_).FOTO();
    return Confere(
        {{foto->IsNull() || foto->AsBytes().isEmpty(), QStringLiteral("Selecione uma Foto!"), btnPesquisar}});
}

// --- TfrmAnaliseRiscoEPI -------------------------------------------------------------------

TfrmAnaliseRiscoEPI::TfrmAnaliseRiscoEPI(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAnaliseRisco->cdsGHEEPI, dmArqAnaliseRisco->cdsGHE, Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoEPI"));
    SetCaption(QStringLiteral("Manutenção - EPI"));
    SemBotoesTitulo();
    resize(640, 560);
    // The code is typed to look the EPI up (the server keeps the EPI's id).
    nar::cdsGHEEPI(linha_).EPICODIGO()->SetReadOnly(false);
    TPainelCampos& c = Campos();
    // The stored number is also the filter of the agent list: "Químico" stores "2", and the list
    // is then reopened for risk 2.
    rgRisco = c.Opcoes("rgRisco", QStringLiteral(" Risco "),
        {QStringLiteral("Físico"), QStringLiteral("Químico"), QStringLiteral("Biológico"), QStringLiteral("Ergonômico"),
            QStringLiteral("Acidente")},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")},
        nar::cdsGHEEPI::Campo::RISCODIGO.data());
    connect(rgRisco, &qv::ui::TRadioGroup::OnClick, this, [this] { Protegido([&] { rgRiscoChange(); }); });
    // The combo shows the agent's description and stores its code in the EPI row. Its list is a
    // separate dataset that depends on the GHE and the risk, so it has to be reopened whenever the
    // risk changes.
    dsAgtRiscos = new qv::data::TDataSource(dmArqAnaliseRisco->cdsGHEAgtRiscos, this);
    lcbAgente = c.Liga<qv::ui::TDBLookupComboBox>("lcbAgente", nar::cdsGHEEPI::Campo::AGTCODIGO.data());
    lcbAgente->SetListSource(dsAgtRiscos);
    lcbAgente->SetKeyField(nar::cdsGHEAgtRiscos::Campo::AGTCODIGO);
    lcbAgente->SetListField(nar::cdsGHEAgtRiscos::Campo::AGTDESCRICAO);
    edtEPICodigo = c.Liga<qv::ui::TDBEdit>("edtEPICodigo", nar::cdsGHEEPI::Campo::EPICODIGO.data());
    edtEPICodigo->setMaximumWidth(80);
    btnPesqEPI = BotaoPadrao(Panel2, "btnPesqEPI", QString(), 1);
    LigaBotao(btnPesqEPI, this, &TfrmAnaliseRiscoEPI::btnPesqEPIClick);
    edtEPINome = c.Liga<qv::ui::TDBEdit>("edtEPINome", nar::cdsGHEEPI::Campo::EPINOME.data());
    edtEPINome->setReadOnly(true);
    edtEPINome->setFocusPolicy(Qt::NoFocus);
    edtEPICA = c.Liga<qv::ui::TDBEdit>("edtEPICA", "EPICA");
    c.Linha(QString(), rgRisco)
        .Linha(QStringLiteral("Agente Risco"), lcbAgente)
        .Linha(QStringLiteral("Código"), c.Lado({edtEPICodigo, btnPesqEPI}))
        .Linha(QStringLiteral("Descrição"), edtEPINome)
        .Linha(QStringLiteral("C.A. Separar por ';'"), edtEPICA);
    chkExistente = c.Marca("chkExistente", QStringLiteral("Existente"), nar::cdsGHEEPI::Campo::EPIEXISTENTE.data());
    chkRecomendado
        = c.Marca("chkRecomendado", QStringLiteral("Recomendado"), nar::cdsGHEEPI::Campo::EPIRECOMENDADO.data());
    c.Linha(QString(), c.Lado({chkExistente, chkRecomendado}));
    // One entry per yes/no question, with the control's name, the caption, the field and an
    // optional longer hint; nullptr means no hint. The order here is the order on screen and in
    // chkQuestoes, so a new question needs only a new entry.
    const struct {
        const char* nome;
        const char* texto;
        QLatin1String campo;
        const char* dica;
    } questoes[] = {
        {"chkEficaz", "O EPI é eficaz na neutralização dos riscos ao trabalhador?", nar::cdsGHEEPI::Campo::EPIEFICAZ,
            "O EPI é eficaz na neutralização do risco ao trabalhador?"},
        {"chkMedProtecao", "Foi tentanda a implementação de medidas de proteção coletiva?",
            nar::cdsGHEEPI::Campo::EPIMEDPROTECAO,
            "Foi tentada a implementação de medidas de proteção coletiva, de caráter administrativo ou de "
            "organização, optando-se pelo EPI por inviabilidade técnica, insuficiência ou interinidade, ou ainda em "
            "caráter complementar ou emergencial?"},
        {"chkCondFuncto", "Foram observadas as condições de funcionamento?",
            nar::cdsGHEEPI::Campo::EPICONDFUNCIONAMENTO, nullptr},
        {"chkPrzValid", "Foi observado o prazo de validade, conforme CA do MTE?",
            nar::cdsGHEEPI::Campo::EPIPRAZOVALIDADE, nullptr},
        {"chkPeriodicTroca", "Foi observada a periodicidade de troca definida pelos programas ambientais?",
            nar::cdsGHEEPI::Campo::EPIPERIODICTROCA,
            "É observada a periodicidade de troca definida pelo fabricante nacional ou importador e/ou programas "
            "ambientais, comprovada mediante recibo assinado pelo usuário em época própria?"},
        {"chkHigienizacao", "Foi observada a higienização conforme orientação do fabricante?",
            nar::cdsGHEEPI::Campo::EPIHIGIENIZACAO, nullptr},
        {"chkUsoIninterrupto", "Foi observado o uso ininterrupto do EPI ao longo do tempo?",
            nar::cdsGHEEPI::Campo::EPIUSOININTERRUPTO, nullptr},
    };
    for (const auto& q : questoes) {
        auto* chk = c.Marca(q.nome, QString::fromUtf8(q.texto), q.campo.data());
        if (q.dica)
            chk->setToolTip(QString::fromUtf8(q.dica));
        chkQuestoes << chk;
        c.Linha(QString(), chk);
    }
    // Enter on the code looks the EPI up, while Enter on the C.A., the next thing to type, saves.
    AoEnter(edtEPICodigo, [this] { edtEPICodigoEnter(); });
    EnterGrava(edtEPICA);
    const QString invalido = QStringLiteral("EPI inválido!");
    // The name is read-only and comes from copiaEPI, so requiring it refuses a code that was typed
    // on a new row but never found.
    Exige({{nar::cdsGHEEPI::Campo::EPICODIGO, invalido, edtEPICodigo},
        {nar::cdsGHEEPI::Campo::EPINOME, invalido, edtEPICodigo}});
}

void TfrmAnaliseRiscoEPI::FormShow(QObject* sender)
{
    // Only the agent list is opened here. Calling rgRiscoChange instead would also rewrite the
    // risk description on a row in edit, a change the user did not make.
    TfrmPadraoFilho::FormShow(sender);
    // An EPI being edited lists the agents of its risk type.
    if (rgRisco->ItemIndex() >= 0)
        qv::data::Reabre(dmArqAnaliseRisco->cdsGHEAgtRiscos,
            {{nar::cdsGHEAgtRiscos::Param::GHECODIGO, nar::cdsGHEEPI(linha_).GHECODIGO()->Value()},
                {nar::cdsGHEAgtRiscos::Param::RISCODIGO, rgRisco->Value().toInt()}});
}

// Follows a click on the risk. Choosing "Biológico" gives the value "3", so the agents are
// reopened for this GHE and risk 3, and RISDESCRICAO receives "Biológico".
void TfrmAnaliseRiscoEPI::rgRiscoChange()
{
    bool ok = false;
    // With no option chosen the value is not a number; ok turns false and the list is reopened for
    // risk 0.
    const int risco = rgRisco->Value().toInt(&ok);
    qv::data::Reabre(dmArqAnaliseRisco->cdsGHEAgtRiscos,
        {{nar::cdsGHEAgtRiscos::Param::GHECODIGO, nar::cdsGHEEPI(linha_).GHECODIGO()->Value()},
            {nar::cdsGHEAgtRiscos::Param::RISCODIGO, ok ? risco : 0}});
    dmArqAnaliseRisco->cdsGHEAgtRiscos->First();
    // The description is stored beside the code and must follow it. It is written only to a row in
    // edit, as a row being browsed takes no values.
    if (rgRisco->ItemIndex() >= 0 && qv::data::Editando(linha_))
        nar::cdsGHEEPI(linha_).RISDESCRICAO()->SetAsString(rgRisco->SelectedCaption());
}

// Copies the EPI's identity from the current row of epi, which must be open and not empty. Both
// the search window and the typed code end here, so the two ways fill the row alike. The C.A. is
// not among the copied fields: what was typed there is kept.
void TfrmAnaliseRiscoEPI::copiaEPI(TClientDataSet* epi)
{
    if (!qv::data::Editando(linha_))
        linha_->Edit();

    using C = nar::cdsGHEEPI::Campo;
    // The fields carry the same names in both datasets, so one list of names reads and writes.
    // EPIID matters most, being what the server keeps, while the code and the names are for the
    // user.
    for (QLatin1String n : {C::EPICODIGO, C::EPINOME, C::ENCCODIGO, C::ENCNOMECOMERCIAL, C::EPIID})
        linha_->FieldByName(n)->SetValue(epi->FieldByName(n)->Value());
}

void TfrmAnaliseRiscoEPI::btnPesqEPIClick()
{
    TfrmEPIPesquisa pesquisa(this);
    if (pesquisa.ShowModal() != qv::ui::mrOk)
        return;
    // The result belongs to the search window, a local object, so it has to be copied before this
    // method returns.
    TClientDataSet* epi = pesquisa.cdsPesqEPI;
    if (epi && epi->Active() && !epi->IsEmpty())
        copiaEPI(epi);
}

// Completes the row from a typed code. A blank code does nothing and leaves the focus where it is.
void TfrmAnaliseRiscoEPI::edtEPICodigoEnter()
{
    const QString codigo = nar::cdsGHEEPI(linha_).EPICODIGO()->AsString().trimmed();
    if (codigo.isEmpty())
        return;
    // This dataset belongs to the shared query module, so reopening it replaces the rows that an
    // earlier search left there.
    TClientDataSet* epi = nco::cdsPesqEPI::De(dmArqConsulta);
    qv::data::Reabre(epi,
        {{nco::cdsPesqEPI::Param::CLICODIGO, Sessao.CliCodigo}, {nco::cdsPesqEPI::Param::TIPOPARAMETRO, 1},
            {nco::cdsPesqEPI::Param::EPICODIGO, codigo}});
    // A code that is not found changes nothing in the row, and the focus still moves on to the
    // C.A.
    if (!epi->IsEmpty())
        copiaEPI(epi);
    edtEPICA->setFocus(Qt::OtherFocusReason);
}

// At least one of the two boxes has to be ticked, and anything other than "1" counts as not
// ticked: "0" and "1" pass, "0" and "0" do not. The code "--" is exempt and passes with neither.
bool TfrmAnaliseRiscoEPI::Valida()
{
    if (nar::cdsGHEEPI(linha_).EPIEXISTENTE()->AsString() != QLatin1String("1")
        && nar::cdsGHEEPI(linha_).EPIRECOMENDADO()->AsString() != QLatin1String("1")
        && nar::cdsGHEEPI(linha_).EPICODIGO()->AsString().trimmed() != QLatin1String("--"))
        return Falha(QStringLiteral("O EPI tem que ser Recomendado e/ou Existente!"), chkExistente);
    return true;
}

// --- TfrmAnaliseRiscoEquipamento -----------------------------------------------------------

TfrmAnaliseRiscoEquipamento::TfrmAnaliseRiscoEquipamento(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAnaliseRisco->cdsAnaEquipamento)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoEquipamento"));
    SetCaption(QStringLiteral("Manutenção - Analise de Risco"));
    SemBotoesTitulo();
    resize(520, 170);
    edtEquCodigo = Campos().Liga<qv::ui::TDBEdit>("edtEquCodigo", nar::cdsAnaEquipamento::Campo::EQUCODIGO.data());
    // At most nine digits are accepted, so the largest code, 999999999, still fits the int that
    // edtEquCodigoEnter converts it to.
    dt::codigoNumerico(edtEquCodigo);
    edtEquCodigo->setMaximumWidth(110);
    btnPesqEquipamento = BotaoPadrao(Panel2, "btnPesqEquipamento", QString(), 1);
    LigaBotao(btnPesqEquipamento, this, &TfrmAnaliseRiscoEquipamento::btnPesqEquipamentoClick);
    edtEquNome = Campos().Liga<qv::ui::TDBEdit>("edtEquNome", nar::cdsAnaEquipamento::Campo::EQUNOME.data());
    // The name is filled by the search or by the typed code, never by hand, so it always comes
    // from the equipment register.
    edtEquNome->setReadOnly(true);
    edtEquNome->setFocusPolicy(Qt::NoFocus);
    Campos()
        .Linha(QStringLiteral("Código"), Campos().Lado({edtEquCodigo, btnPesqEquipamento}))
        .Linha(QStringLiteral("Equipamento"), edtEquNome);
    AoEnter(edtEquCodigo, [this] { edtEquCodigoEnter(); });
    const QString invalido = QStringLiteral("Equipamento inválido!");
    Exige({{nar::cdsAnaEquipamento::Campo::EQUCODIGO, invalido, edtEquCodigo},
        {nar::cdsAnaEquipamento::Campo::EQUNOME, invalido, edtEquCodigo}});
}

// Copies the code and name of the equipment chosen in the search window. A cancelled search, or
// one with no row to take, leaves the analysis row as it was.
void TfrmAnaliseRiscoEquipamento::btnPesqEquipamentoClick()
{
    TfrmEquipamentoPesquisa pesquisa(this, Sessao.NucCodigo);
    if (pesquisa.ShowModal() != qv::ui::mrOk)
        return;
    // A typed view over the window's dataset, not a copy of it; it is valid only while pesquisa
    // exists.
    const ncg::cdsEquipamento equ(pesquisa.cdsEquipamento);
    if (!equ || !equ->Active() || equ->IsEmpty())
        return;
    if (!qv::data::Editando(linha_))
        linha_->Edit();
    nar::cdsAnaEquipamento(linha_).EQUCODIGO()->SetValue(equ.EQUCODIGO()->Value());
    nar::cdsAnaEquipamento(linha_).EQUNOME()->SetValue(equ.EQUNOME()->Value());
}

// Looks up the name for a typed code within the session's núcleo. The code is already in the row,
// so only the name is written.
void TfrmAnaliseRiscoEquipamento::edtEquCodigoEnter()
{
    const QString codigo = nar::cdsAnaEquipamento(linha_).EQUCODIGO()->AsString().trimmed();
    if (codigo.isEmpty())
        return;
    // The shared register dataset is reopened with this single code as filter; code that needs its
    // earlier rows must open it again.
    const ncg::cdsEquipamento equ(ncg::cdsEquipamento::De(dmArqCadastroGeral));
    qv::data::Reabre(equ,
        {{ncg::cdsEquipamento::Param::NUCCODIGO, Sessao.NucCodigo}, {ncg::cdsEquipamento::Param::TIPOPARAMETRO, 2},
            {ncg::cdsEquipamento::Param::EQUCODIGO, codigo.toInt()}});
    // An unknown code leaves the row untouched. On a new row the name is then still empty, and the
    // required name refuses the save.
    if (equ->IsEmpty())
        return;
    if (!qv::data::Editando(linha_))
        linha_->Edit();
    nar::cdsAnaEquipamento(linha_).EQUNOME()->SetValue(equ.EQUNOME()->Value());
}

#include "moc_ghe.cpp"
