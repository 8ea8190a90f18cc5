/*
 * Edits the lists nested in a sector: characteristics, comfort conditions, EPC, schedule items and
 * photos. Each dialog hands its own list and the sector's set to TfrmPadraoFilho, and its methods
 * then reach them as linha_ and aplica_. FormShow prepares the controls, Valida refuses incomplete
 * input, and AntesDeAplicar settles the rows before they are applied. The two "Inc" dialogs write
 * many rows in one go, while the EPC and schedule dialogs copy values out of search dialogs. The
 * edit state and the cursor of linha_ carry over from one method to the next, so most steps check
 * for a pending edit before they touch the row.
 */
#include "risk/detalhes/setor.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/session/sessao.h"
#include "core/util/mensagens.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "risk/cadastros/foto.h"
#include "risk/cadastros/protecao.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/catalog/ArqPCMSO.h"
#include "risk/datamodules/ArqAnaliseRisco.h"
#include "risk/programas/recomendacao.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QSet>
#include <QVBoxLayout>

#include <memory>

using qv::data::TClientDataSet;
using qv::data::TField;

namespace nar = catalogo::ArqAnaliseRisco;
namespace ncg = catalogo::ArqCadastroGeral;
namespace npc = catalogo::ArqPCMSO;

// --- TfrmAnaliseRiscoCaracteristica --------------------------------------------------------

const QStringList& TfrmAnaliseRiscoCaracteristica::Nomes()
{
    // The names are keys as well as labels: TfrmAnaliseRiscoCaracteristicaInc::Entradas repeats
    // nine of these eleven, and its rows are found by exact text. A change of accent or case here
    // must be made there too, and rows already stored keep the old name.
    static const QStringList n{QStringLiteral("Área construída"), QStringLiteral("Área total"),
        QStringLiteral("Pé direito"), QStringLiteral("Cobertura existente"), QStringLiteral("Construção predominante"),
        QStringLiteral("Dados complementares"), QStringLiteral("Estrutura"), QStringLiteral("Piso predominante"),
        QStringLiteral("Iluminação existente"), QStringLiteral("Laterais predominante"), QStringLiteral("Ventilação")};
    return n;
}

// One characteristic at a time, with both controls bound to the row, so nothing has to be copied
// before saving. The bulk version is TfrmAnaliseRiscoCaracteristicaInc.
TfrmAnaliseRiscoCaracteristica::TfrmAnaliseRiscoCaracteristica(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAnaliseRisco->cdsSetCaracteristica, dmArqAnaliseRisco->cdsSetor)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoCaracteristica"));
    SetCaption(QStringLiteral("Manutenção - Característica do Setor"));
    SemBotoesTitulo();
    resize(460, 170);
    cbxCarDescricao
        = Campos().Liga<qv::ui::TDBComboBox>("cbxCarDescricao", nar::cdsSetCaracteristica::Campo::CARDESCRICAO.data());
    // Not editable, so a name chosen here is one of Nomes() and the lookups by exact name can find
    // it.
    cbxCarDescricao->setEditable(false);
    cbxCarDescricao->addItems(Nomes());
    edtCarValor = Campos().Liga<qv::ui::TDBEdit>("edtCarValor", nar::cdsSetCaracteristica::Campo::CARVALOR.data());
    Campos().Linha(QStringLiteral("Característica"), cbxCarDescricao).Linha(QStringLiteral("Descrição"), edtCarValor);
    // Enter walks the dialog: from the name to the value, and from the value on to saving.
    AoEnter(cbxCarDescricao, [this] { edtCarValor->setFocus(Qt::OtherFocusReason); });
    EnterGrava(edtCarValor);
    Exige(
        {{nar::cdsSetCaracteristica::Campo::CARDESCRICAO, QStringLiteral("Característica Inválida!"), cbxCarDescricao},
            {nar::cdsSetCaracteristica::Campo::CARVALOR, QStringLiteral("Descrição da Característica inválida!"),
                edtCarValor}});
}

// The base runs first, because the index and the focus set here must be the last ones applied.
void TfrmAnaliseRiscoCaracteristica::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    // A new row has no name yet: none is chosen for it.
    if (nar::cdsSetCaracteristica(linha_).CARDESCRICAO()->AsString().isEmpty())
        cbxCarDescricao->setCurrentIndex(-1);
    cbxCarDescricao->setFocus(Qt::OtherFocusReason);
}

// --- TfrmAnaliseRiscoCaracteristicaInc -----------------------------------------------------

TfrmAnaliseRiscoCaracteristicaInc::TfrmAnaliseRiscoCaracteristicaInc(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAnaliseRisco->cdsSetCaracteristica, dmArqAnaliseRisco->cdsSetor)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoCaracteristicaInc"));
    SetCaption(QStringLiteral("Inclusão de Características"));
    SemBotoesTitulo();
    resize(620, 330);
    // These controls are not bound to any field. Their text reaches the rows only through
    // Entradas() and AntesDeAplicar, so a control added here needs an entry there as well.
    auto edit = [this](const char* nome, int maximo) {
        auto* e = new qv::ui::TEdit(Panel2);
        e->setObjectName(QLatin1String(nome));
        e->setMaxLength(maximo);
        return e;
    };
    // The items are suggestions: the combo is editable, and whatever text it holds is what gets
    // saved.
    auto combo = [this](const char* nome, const QStringList& itens) {
        auto* c = new qv::ui::TComboBox(Panel2);
        c->setObjectName(QLatin1String(nome));
        c->setEditable(true);
        c->addItems(itens);
        // Adding items to an empty combo selects the first one. Without this reset an untouched
        // "Piso Predominante" would read "Borracha" and be saved as if the user had chosen it.
        c->setCurrentIndex(-1);
        c->setEditText(QString());
        // QComboBox has no length limit of its own, so it is set on the inner line edit.
        if (c->lineEdit())
            c->lineEdit()->setMaxLength(200);
        return c;
    };
    edtAreaConstruida = edit("edtAreaConstruida", 100);
    cbxConstrucao = combo(
        "cbxConstrucao", {QStringLiteral("Alvenaria"), QStringLiteral("Chapas de Ferro"), QStringLiteral("Madeira")});
    EdtPeDireito = edit("EdtPeDireito", 100);
    cbxEstrutura
        = combo("cbxEstrutura", {QStringLiteral("Madeira"), QStringLiteral("Metálica"), QStringLiteral("Concreto")});
    cbxCobertura = combo("cbxCobertura",
        {QStringLiteral("Alumínio"), QStringLiteral("Chapas Galvan"), QStringLiteral("Laje"),
            QStringLiteral("Plástico"), QStringLiteral("Telhas Fibrocimento"), QStringLiteral("Telhas Translúcidas"),
            QStringLiteral("Vidro")});
    cbxPiso = combo("cbxPiso",
        {QStringLiteral("Borracha"), QStringLiteral("Carpete"), QStringLiteral("Carpete de Madeira"),
            QStringLiteral("Cerâmica"), QStringLiteral("Cimento Liso"), QStringLiteral("Cimento Rústico"),
            QStringLiteral("Granilite"), QStringLiteral("Granito"), QStringLiteral("Lastro"), QStringLiteral("Mármore"),
            QStringLiteral("Paviflex"), QStringLiteral("Taco")});
    cbxIluminacao = combo("cbxIluminacao",
        {QStringLiteral("Cróica"), QStringLiteral("Fluorescente"), QStringLiteral("Incandescente"),
            QStringLiteral("Mistas"), QStringLiteral("Natural"), QStringLiteral("Natural e Artificial")});
    cbxVentilacao = combo("cbxVentilacao",
        {QStringLiteral("Artificial"), QStringLiteral("Ar Condicionado"), QStringLiteral("Circulador de Ar"),
            QStringLiteral("Natural"), QStringLiteral("Sistema de Exaustão"), QStringLiteral("Ventiladores")});
    edtDadoscomplementares = edit("edtDadoscomplementares", 200);

    QGridLayout* g = Campos().Grade();
    const struct {
        const char* rotulo;
        QWidget* w;
    } pares[] = {{"Total da  Área construída:", edtAreaConstruida}, {"Construção Predominante:", cbxConstrucao},
        {"Pé Direito:", EdtPeDireito}, {"Estrutura:", cbxEstrutura}, {"Cobertura:", cbxCobertura},
        {"Piso Predominante:", cbxPiso}, {"Iluminação Existente:", cbxIluminacao}, {"Ventilação:", cbxVentilacao}};
    int i = 0;
    for (const auto& p : pares) {
        // Two pairs per line, each label above its control. For i = 3 (Estrutura) the label goes
        // to row (3 / 2) * 2 = 2, column 1, and the combo to row 3, column 1. The labels are plain
        // char strings with accents, hence fromUtf8.
        g->addWidget(new QLabel(QString::fromUtf8(p.rotulo), Panel2), (i / 2) * 2, i % 2);
        g->addWidget(p.w, (i / 2) * 2 + 1, i % 2);
        ++i;
    }
    // The eight pairs fill rows 0 to 7. Another pair would take rows 8 and 9, and these two
    // widgets would have to move down.
    g->addWidget(new QLabel(QStringLiteral("Dados Complementares:"), Panel2), 8, 0, 1, 2);
    g->addWidget(edtDadoscomplementares, 9, 0, 1, 2);
    // Tab follows the grid from left to right and top to bottom. Each pass links one control to
    // the one before it, so the array order is the tab order.
    QWidget* ordem[] = {edtAreaConstruida, cbxConstrucao, EdtPeDireito, cbxEstrutura, cbxCobertura, cbxPiso,
        cbxIluminacao, cbxVentilacao, edtDadoscomplementares};
    for (size_t k = 1; k < std::size(ordem); ++k)
        setTabOrder(ordem[k - 1], ordem[k]);
}

// The one link between a control and the CARDESCRICAO of its row. PreencheDoSetor reads through it
// and AntesDeAplicar writes through it, so both agree on the names.
QList<QPair<QWidget*, QString>> TfrmAnaliseRiscoCaracteristicaInc::Entradas() const
{
    return {{edtAreaConstruida, QStringLiteral("Área construída")}, {EdtPeDireito, QStringLiteral("Pé direito")},
        {cbxConstrucao, QStringLiteral("Construção predominante")},
        {cbxCobertura, QStringLiteral("Cobertura existente")}, {cbxIluminacao, QStringLiteral("Iluminação existente")},
        {cbxVentilacao, QStringLiteral("Ventilação")}, {cbxPiso, QStringLiteral("Piso predominante")},
        {cbxEstrutura, QStringLiteral("Estrutura")}, {edtDadoscomplementares, QStringLiteral("Dados complementares")}};
}

// Reads either kind of entry control. Another kind of widget gives an empty text, which
// AntesDeAplicar takes as not filled in.
QString TfrmAnaliseRiscoCaracteristicaInc::texto(QWidget* w)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        return e->text();
    if (auto* c = qobject_cast<QComboBox*>(w))
        return c->currentText();
    return {};
}

// Loads the sector's present values into the controls, scanning the rows once per entry. An entry
// without a row has its control cleared, so text typed before the call is lost.
void TfrmAnaliseRiscoCaracteristicaInc::PreencheDoSetor()
{
    // Read from a copy, so that the list's cursor stays where it was.
    TClientDataSet copia;
    copia.SetXMLData(linha_->XMLData());
    for (const auto& [w, nome] : Entradas()) {
        QString valor;
        // The scan does not stop at a match: if two rows bear the same name, the value of the last
        // one is shown.
        for (copia.First(); !copia.Eof(); copia.Next())
            if (copia.FieldByName(nar::cdsSetCaracteristica::Campo::CARDESCRICAO)->AsString() == nome)
                valor = copia.FieldByName(nar::cdsSetCaracteristica::Campo::CARVALOR)->AsString();
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setText(valor);
        else if (auto* c = qobject_cast<QComboBox*>(w))
            c->setEditText(valor);
    }
}

// Turns the filled controls into rows: a name the sector already has is updated, another one is
// added. A blank control is skipped, so clearing a text neither deletes nor empties the existing
// row.
bool TfrmAnaliseRiscoCaracteristicaInc::AntesDeAplicar()
{
    // What the editor prepared is not a row of its own here.
    if (qv::data::Editando(linha_))
        linha_->Cancel();
    // The appended rows need the sector's code. It is the same for the whole loop, so it is read
    // once.
    const QVariant setor = qv::data::ValorAtual(aplica_, nar::cdsSetor::Campo::SETCODIGO);
    for (const auto& [w, nome] : Entradas()) {
        // Only the test for blanks trims; the value is stored as typed, outer spaces included.
        const QString valor = texto(w);
        if (valor.trimmed().isEmpty())
            continue;
        // By exact name, over the rows themselves (the sector's nested rows).
        bool achou = false;
        // The break matters: it leaves the cursor on the row found, which is the one Edit then
        // opens. Running to the end would leave the cursor on another row.
        for (linha_->First(); !linha_->Eof(); linha_->Next()) {
            if (nar::cdsSetCaracteristica(linha_).CARDESCRICAO()->AsString() == nome) {
                achou = true;
                break;
            }
        }
        // With a "Pé direito" row already in the list, a new height replaces its CARVALOR. Without
        // one, a row is appended and given the sector's code.
        if (achou) {
            linha_->Edit();
        } else {
            linha_->Append();
            nar::cdsSetCaracteristica(linha_).SETCODIGO()->SetValue(setor);
        }
        nar::cdsSetCaracteristica(linha_).CARDESCRICAO()->SetAsString(nome);
        nar::cdsSetCaracteristica(linha_).CARVALOR()->SetAsString(valor);
        linha_->Post();
    }
    return true;
}

// --- TfrmAnaliseRiscoMedConforto -----------------------------------------------------------

TfrmAnaliseRiscoMedConforto::TfrmAnaliseRiscoMedConforto(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAnaliseRisco->cdsSetCondConforto, dmArqAnaliseRisco->cdsSetor)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoMedConforto"));
    SetCaption(QStringLiteral("Manutenção - Condições de Conforto"));
    SemBotoesTitulo();
    resize(460, 170);
    edtConDescricao
        = Campos().Liga<qv::ui::TDBEdit>("edtConDescricao", nar::cdsSetCondConforto::Campo::CONDESCRICAO.data());
    edtConValor = Campos().Liga<qv::ui::TDBEdit>("edtConValor", nar::cdsSetCondConforto::Campo::CONVALOR.data());
    Campos()
        .Linha(QStringLiteral("Condições de Conforto"), edtConDescricao)
        .Linha(QStringLiteral("Valor"), edtConValor);
    EnterGrava(edtConValor);
    Exige({{nar::cdsSetCondConforto::Campo::CONDESCRICAO, QStringLiteral("Condições de Conforto inválido!"),
               edtConDescricao},
        {nar::cdsSetCondConforto::Campo::CONVALOR, QStringLiteral("Valor inválido!"), edtConValor}});
}

// The focus is set after the base has run, so that typing starts at the condition's name.
void TfrmAnaliseRiscoMedConforto::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    edtConDescricao->setFocus(Qt::OtherFocusReason);
}

// --- TfrmAnaliseRiscoMedidaConfortoInc -----------------------------------------------------

const QStringList& TfrmAnaliseRiscoMedidaConfortoInc::Condicoes()
{
    // TfrmAnaliseRiscoMedidaConfortoInc::FormShow makes one row of each name, in this order, so
    // adding a name here is enough to have it asked in the grid.
    static const QStringList c{QStringLiteral("Instalações Sanitárias"), QStringLiteral("Vestiários"),
        QStringLiteral("Refeitório"), QStringLiteral("Cozinha"), QStringLiteral("Alojamento"),
        QStringLiteral("Água potável"), QStringLiteral("Copos descartáveis"), QStringLiteral("Armários individuais"),
        QStringLiteral("Chuveiros"), QStringLiteral("Cuba de lavatório"), QStringLiteral("Toalhas descartáveis")};
    return c;
}

// The grid works on the rows themselves through dsLinha, so an answer needs no copying. What
// remains for AntesDeAplicar is to remove the rows left unanswered.
TfrmAnaliseRiscoMedidaConfortoInc::TfrmAnaliseRiscoMedidaConfortoInc(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAnaliseRisco->cdsSetCondConforto, dmArqAnaliseRisco->cdsSetor)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoMedidaConfortoInc"));
    SetCaption(QStringLiteral("Medidas de Conforto"));
    resize(460, 420);
    grdCondConforto = new qv::ui::TDBGrid(Panel2);
    grdCondConforto->setObjectName(QStringLiteral("grdCondConforto"));
    grdCondConforto->SetDataSource(dsLinha);
    grdCondConforto->AddColumn(nar::cdsSetCondConforto::Campo::CONDESCRICAO, QStringLiteral("Condição"), 300);
    // A tick stores the text "Sim" and its removal "Não". The empty value a row starts with is
    // neither of them, which tells an unanswered condition from a "Não".
    grdCondConforto->AddCheckColumn(nar::cdsSetCondConforto::Campo::CONVALOR, QStringLiteral("Sim / Não"),
        QStringLiteral("Sim"), QStringLiteral("Não"));
    Campos().Linha(QString(), grdCondConforto);
}

// Builds the questionnaire: eleven rows, one per condition, added to the sector's list before the
// user answers anything. The ones not answered are removed by AntesDeAplicar.
void TfrmAnaliseRiscoMedidaConfortoInc::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    // A row opened by the base would otherwise stay as a blank line among the conditions.
    if (qv::data::Editando(linha_))
        linha_->Cancel();
    const QVariant setor = qv::data::ValorAtual(aplica_, nar::cdsSetor::Campo::SETCODIGO);
    for (const QString& c : Condicoes()) {
        linha_->Append();
        nar::cdsSetCondConforto(linha_).SETCODIGO()->SetValue(setor);
        nar::cdsSetCondConforto(linha_).CONDESCRICAO()->SetAsString(c);
        // Empty means not answered; AntesDeAplicar deletes the rows that still have this value.
        nar::cdsSetCondConforto(linha_).CONVALOR()->SetAsString(QString());
        linha_->Post();
    }
    // The appends leave the cursor on the last row. Going back to the first and opening it lets
    // the user answer from the top at once.
    linha_->First();
    linha_->Edit();
    grdCondConforto->setFocus(Qt::OtherFocusReason);
}

// Keeps only the answered conditions. If three of the eleven were marked, two "Sim" and one "Não",
// those three stay and the eight empty ones go.
bool TfrmAnaliseRiscoMedidaConfortoInc::AntesDeAplicar()
{
    // The answer just given may still be pending in the open row, so it is posted before the
    // cursor moves.
    if (qv::data::Editando(linha_))
        linha_->Post();
    linha_->First();
    // Delete already brings the next row under the cursor, so Next is called only for a row that
    // is kept. Calling it after a Delete too would skip a row unchecked.
    while (!linha_->Eof()) {
        if (nar::cdsSetCondConforto(linha_).CONVALOR()->AsString().trimmed().isEmpty())
            linha_->Delete();
        else
            linha_->Next();
    }
    return true;
}

// --- TfrmAnaliseRiscoEPC -------------------------------------------------------------------

TfrmAnaliseRiscoEPC::TfrmAnaliseRiscoEPC(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAnaliseRisco->cdsSetEPC, dmArqAnaliseRisco->cdsSetor, Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoEPC"));
    SetCaption(QStringLiteral("Manutenção - EPC"));
    SemBotoesTitulo();
    resize(520, 170);
    edtEPCCodigo = Campos().Liga<qv::ui::TDBEdit>("edtEPCCodigo", nar::cdsSetEPC::Campo::EPCCODIGO.data());
    // A code is a whole number: nothing else can be typed.
    edtEPCCodigo->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,9}")), edtEPCCodigo));
    edtEPCCodigo->setMaximumWidth(110);
    btnPesqEPC = BotaoPadrao(Panel2, "btnPesqEPC", QString(), 1);
    LigaBotao(btnPesqEPC, this, &TfrmAnaliseRiscoEPC::btnPesqEPCClick);
    // Not bound to the row: edtEPCCodigoEnter and btnPesqEPCClick fill it. Valida refuses it
    // blank, so a code typed but not looked up does not pass.
    edtEPCDescricao = new qv::ui::TEdit(Panel2);
    edtEPCDescricao->setObjectName(QStringLiteral("edtEPCDescricao"));
    edtEPCDescricao->setReadOnly(true);
    Campos()
        .Linha(QStringLiteral("Código"), Campos().Lado({edtEPCCodigo, btnPesqEPC}))
        .Linha(QStringLiteral("Descrição"), edtEPCDescricao);
    // Enter on the code looks the EPC up and moves to the description; Enter there saves.
    AoEnter(edtEPCCodigo, [this] { edtEPCCodigoEnter(); });
    EnterGrava(edtEPCDescricao);
}

void TfrmAnaliseRiscoEPC::FormShow(QObject* sender)
{
    TfrmPadraoFilho::FormShow(sender);
    edtEPCCodigo->setFocus(Qt::OtherFocusReason);
}

// Looks up the typed code and copies the EPC found into the row. An empty code does nothing, and
// an unknown one gives the message and leaves the row as it was.
void TfrmAnaliseRiscoEPC::edtEPCCodigoEnter()
{
    const QString codigo = edtEPCCodigo->text().trimmed();
    if (codigo.isEmpty())
        return;
    const ncg::cdsEPC epc(ncg::cdsEPC::De(dmArqCadastroGeral));
    // The validator allows nine digits at most, and 999999999 fits in an int, so toInt cannot
    // overflow here.
    qv::data::Reabre(epc,
        {{ncg::cdsEPC::Param::CLICODIGO, Sessao.CliCodigo}, {ncg::cdsEPC::Param::EPCCODIGO, codigo.toInt()},
            {ncg::cdsEPC::Param::TIPOPARAMETRO, 1}});
    if (epc->IsEmpty()) {
        MsgInformacao(QStringLiteral("Código do EPC inválido. Verifique!"));
        return;
    }
    // A row being added is already open and must stay so; only one that is merely being shown
    // needs Edit.
    if (!qv::data::Editando(linha_))
        linha_->Edit();
    // Code and description are both taken from the record found, not from the typed text, so they
    // belong together.
    nar::cdsSetEPC(linha_).EPCCODIGO()->SetValue(epc.EPCCODIGO()->Value());
    nar::cdsSetEPC(linha_).EPCDESCRICAO()->SetValue(epc.EPCDESCRICAO()->Value());
    edtEPCDescricao->setText(epc.EPCDESCRICAO()->AsString());
    edtEPCDescricao->setFocus(Qt::OtherFocusReason);
}

// Adds the EPCs marked in the search dialog, several at once. The first new one fills the row
// already open, if there is one; each of the others gets a row of its own.
void TfrmAnaliseRiscoEPC::btnPesqEPCClick()
{
    TfrmEPCPesquisa pesquisa(this);
    const bool ok = pesquisa.ShowModal() == qv::ui::mrOk;
    const ncg::cdsEPC epc(pesquisa.cdsEPC);
    if (!epc || !epc->Active())
        return;
    // The loop below moves through the set and filters it, and the controls bound to it should not
    // follow.
    epc->DisableControls();
    // Undoes the filter and the DisableControls on whichever path leaves the method. Being
    // declared after pesquisa, it runs before that dialog is destroyed.
    const auto fim = qScopeGuard([epc] {
        epc->SetFilter(QString());
        epc->SetFiltered(false);
        epc->EnableControls();
    });
    // Checked only now, so that a cancelled search also has its filter cleared by the guard.
    if (!ok)
        return;
    // The codes the sector has (the row being added is not among them).
    QSet<int> existentes;
    {
        TClientDataSet copia;
        copia.SetXMLData(linha_->XMLData());
        for (copia.First(); !copia.Eof(); copia.Next())
            existentes.insert(copia.FieldByName(nar::cdsSetEPC::Campo::EPCCODIGO)->AsInteger());
    }
    const QVariant setor = qv::data::ValorAtual(aplica_, nar::cdsSetor::Campo::SETCODIGO);
    // The loop sees only the marked records. The marks themselves are dropped later, by
    // descartaMarcas.
    epc->SetFilter(QStringLiteral("SELECIONADO = 'S'"));
    epc->SetFiltered(true);
    for (epc->First(); !epc->Eof(); epc->Next()) {
        const int codigo = epc.EPCCODIGO()->AsInteger();
        if (existentes.contains(codigo))
            continue;
        // True for the first EPC when no row is open, and for each later one because the Post
        // below closes the row.
        if (!qv::data::Editando(linha_))
            linha_->Append();
        nar::cdsSetEPC(linha_).SETCODIGO()->SetValue(setor);
        nar::cdsSetEPC(linha_).EPCCODIGO()->SetAsInteger(codigo);
        nar::cdsSetEPC(linha_).EPCDESCRICAO()->SetValue(epc.EPCDESCRICAO()->Value());
        edtEPCDescricao->setText(edtEPCDescricao->text() + QStringLiteral(", ") + epc.EPCDESCRICAO()->AsString());
        linha_->Post();
        // Keeps the set up to date within the loop, so a code that comes up twice is added once.
        existentes.insert(codigo);
    }
}

// With the row open the field decides. After a search the rows are already posted, so the text of
// the code control is checked instead. The description must be filled in both cases.
bool TfrmAnaliseRiscoEPC::Valida()
{
    const bool semCodigo = qv::data::Editando(linha_)
        ? nar::cdsSetEPC(linha_).EPCCODIGO()->AsString().trimmed().isEmpty()
        : edtEPCCodigo->text().trimmed().isEmpty();
    if (semCodigo || edtEPCDescricao->text().trimmed().isEmpty())
        return Falha(QStringLiteral("EPC inválido. Verifique!"), edtEPCCodigo);
    return true;
}

// The marks have served once the rows are applied; left in place they would still be there at the
// next search.
void TfrmAnaliseRiscoEPC::DepoisDeAplicar(bool novo)
{
    TfrmPadraoFilho::DepoisDeAplicar(novo);
    descartaMarcas();
}

// The EPC set belongs to the general data module, not to this dialog, so pending changes would
// outlive it. A closed set has none to cancel and is left alone.
void TfrmAnaliseRiscoEPC::descartaMarcas()
{
    TClientDataSet* epc = ncg::cdsEPC::De(dmArqCadastroGeral);
    if (epc->Active())
        epc->CancelUpdates();
}

// Giving up the dialog drops the marks as well as the row, just as saving does.
void TfrmAnaliseRiscoEPC::Descarta()
{
    TfrmPadraoFilho::Descarta();
    descartaMarcas();
}

// --- schedule items ----------------------------------------------------------------------

TfrmCronogramaDetalhe::TfrmCronogramaDetalhe(
    QWidget* parent, TClientDataSet* linha, TClientDataSet* pai, const QString& mensagemPrioridade)
    : TfrmPadraoFilho(parent, linha, pai, Aviso::Informacao), mensagemPrioridade_(mensagemPrioridade)
{
    SetCaption(QStringLiteral("Manutenção - Cronograma"));
    SemBotoesTitulo();
    resize(720, 520);
    // The GHE's schedule, the other set this dialog serves, names its fields alike.
    edtCroPrioridade
        = Campos().Liga<qv::ui::TDBEdit>("edtCroPrioridade", nar::cdsSetCronograma::Campo::CROPRIORIDADE.data());
    edtCroPrioridade->setMaximumWidth(200);
    btnPesquisar = BotaoPadrao(Panel2, "btnPesquisar", QStringLiteral("Pesquisar"), 1, {}, false);
    btnPesquisar->setIcon(imgPadrao16(1));
    btnPesquisar->setToolTip(QStringLiteral("Pesquisar Recomendações"));
    LigaBotao(btnPesquisar, this, &TfrmCronogramaDetalhe::btnPesquisarClick);
    mmoCroRecomendacao
        = Campos().Liga<qv::ui::TDBMemo>("mmoCroRecomendacao", nar::cdsSetCronograma::Campo::CRORECOMENDACAO.data());
    mmoCroEstrategia
        = Campos().Liga<qv::ui::TDBMemo>("mmoCroEstrategia", nar::cdsSetCronograma::Campo::CROESTRATEGIA.data());
    mmoCroReferencia
        = Campos().Liga<qv::ui::TDBMemo>("mmoCroReferencia", nar::cdsSetCronograma::Campo::CROREFERENCIA.data());
    // A panel of its own puts two controls on one line of the form: the priority at the left and,
    // pushed by the stretch, the search button at the right.
    auto* topo = new QWidget(Panel2);
    auto* lt = new QHBoxLayout(topo);
    lt->setContentsMargins(0, 0, 0, 0);
    lt->addWidget(edtCroPrioridade);
    lt->addStretch(1);
    lt->addWidget(btnPesquisar);
    Campos()
        .Linha(QStringLiteral("Prioridade"), topo)
        .Linha(QStringLiteral("Medidas Propostas"), mmoCroRecomendacao)
        .Linha(QStringLiteral("Estratégia e Metodologia de Ação"), mmoCroEstrategia)
        .Linha(QStringLiteral("Referência Legal"), mmoCroReferencia);
    setTabOrder(edtCroPrioridade, btnPesquisar);
    setTabOrder(btnPesquisar, mmoCroRecomendacao);
    setTabOrder(mmoCroRecomendacao, mmoCroEstrategia);
    setTabOrder(mmoCroEstrategia, mmoCroReferencia);
}

// Copies the measure, the reason and the legal reference of the chosen recommendation into the
// item, replacing any text there. The priority is not touched and remains for the user to fill in.
// A cancelled or empty search changes nothing.
void TfrmCronogramaDetalhe::btnPesquisarClick()
{
    // The dialog must live until the values are copied, since rec reads from the set it holds.
    auto pesquisa = std::make_unique<TfrmRecomendacaoPesquisa>(this);
    if (pesquisa->ShowModal() != qv::ui::mrOk)
        return;
    const npc::cdsRecomendacao rec(pesquisa->cdsRecomendacao);
    if (!rec || !rec->Active() || rec->IsEmpty())
        return;
    // The row may be only shown, not open, and a field can be set only while its row is being
    // edited or added.
    if (!qv::data::Editando(linha_))
        linha_->Edit();
    // The schedules of the analysis, of a sector and of a GHE name their fields alike.
    const nar::cdsSetCronograma cronograma(linha_);
    cronograma.CRORECOMENDACAO()->SetValue(rec.RECMEDIDAPROPOSTA()->Value());
    cronograma.CROESTRATEGIA()->SetValue(rec.RECMOTIVO()->Value());
    cronograma.CROREFERENCIA()->SetValue(rec.RECREFERENCIA()->Value());
}

// Priority, measures and strategy are required; the legal reference may stay empty. The fields are
// read by name from linha_, so one check serves both schedules.
bool TfrmCronogramaDetalhe::Valida()
{
    // Empty is no value at all: a text of blanks passes.
    using C = nar::cdsSetCronograma::Campo;
    auto vazio = [this](QLatin1String n) { return linha_->FieldByName(n)->AsString().isEmpty(); };
    return Confere({{vazio(C::CROPRIORIDADE), mensagemPrioridade_, edtCroPrioridade},
        {vazio(C::CRORECOMENDACAO), QStringLiteral("Medidas Propostas inválidas!"), mmoCroRecomendacao},
        {vazio(C::CROESTRATEGIA), QStringLiteral("Estratégia inválida!"), mmoCroEstrategia}});
}

// Adds nothing to the shared schedule dialog but the sector's sets, the message for a missing
// priority and the object name.
TfrmAnaliseRiscoSetCronograma::TfrmAnaliseRiscoSetCronograma(QWidget* parent)
    : TfrmCronogramaDetalhe(parent, dmArqAnaliseRisco->cdsSetCronograma, dmArqAnaliseRisco->cdsSetor,
        QStringLiteral("Digite a Prioridade do Crongrana"))
{
    setObjectName(QStringLiteral("frmAnaliseRiscoSetCronograma"));
}

// --- TfrmAnaliseRiscoSetFoto ---------------------------------------------------------------

TfrmAnaliseRiscoSetFoto::TfrmAnaliseRiscoSetFoto(QWidget* parent)
    : TfrmPadraoFilho(parent, dmArqAnaliseRisco->cdsSetFoto, dmArqAnaliseRisco->cdsSetor, Aviso::Informacao)
{
    setObjectName(QStringLiteral("frmAnaliseRiscoSetFoto"));
    SetCaption(QStringLiteral("Manutenção - Fotos do Setor"));
    resize(520, 520);
    // The button sits in its own panel so that SomenteLeitura can take the whole strip away.
    pnlPesquisa = PainelPadrao(Panel2, "pnlPesquisa");
    auto* lp = new QHBoxLayout(pnlPesquisa);
    lp->setContentsMargins(0, 0, 0, 0);
    btnPesquisar = BotaoPadrao(pnlPesquisa, "btnPesquisar", QStringLiteral("Pesquisar"), 1);
    btnPesquisar->setToolTip(QStringLiteral("As imagens deverão obrigatoriamente estar na extenção JPEG"));
    LigaBotao(btnPesquisar, this, &TfrmAnaliseRiscoSetFoto::btnPesquisarClick);
    lp->addWidget(btnPesquisar);
    lp->addStretch(1);
    imgFoto = Campos().Liga<qv::ui::TDBImage>("imgFoto", "FOTO");
    imgFoto->Stretch = true;
    imgFoto->setMinimumSize(480, 320);
    imgFoto->setFrameShape(QFrame::Box);
    // Copy and save only.
    imgFoto->setContextMenuPolicy(Qt::NoContextMenu);
    edtFotComentario = Campos().Liga<qv::ui::TDBEdit>("edtFotComentario", nar::cdsSetFoto::Campo::FOTCOMENTARIO.data());
    Campos()
        .Linha(QString(), pnlPesquisa)
        .Linha(QString(), imgFoto)
        .Linha(QStringLiteral("Comentário"), edtFotComentario);
    Campos().Grade()->setRowStretch(1, 1); // the picture takes the room
}

// Switches between editing and viewing: when viewing, the search strip and Panel1 are hidden and
// disabled and the comment can only be read. Passing false brings them back.
void TfrmAnaliseRiscoSetFoto::SomenteLeitura(bool sim)
{
    for (QWidget* p : {pnlPesquisa, Panel1}) {
        p->setVisible(!sim);
        p->setEnabled(!sim);
    }
    edtFotComentario->setReadOnly(sim);
}

// Loads a picture into the FOTO field of the row. The focus then goes to the comment, whatever
// came of the import.
void TfrmAnaliseRiscoSetFoto::btnPesquisarClick()
{
    // ImportarFoto is given the field itself, so the row has to be open before the call.
    if (!qv::data::Editando(linha_))
        linha_->Edit();
    qv::risk::ImportarFoto(nar::cdsSetFoto(linha_).FOTO(), this);
    edtFotComentario->setFocus(Qt::OtherFocusReason);
}

// Only the picture is required; the comment may be empty. A field that is not null but holds zero
// bytes counts as no picture.
bool TfrmAnaliseRiscoSetFoto::Valida()
{
    TField* foto = nar::cdsSetFoto(linha_).FOTO();
    return Confere(
        {{foto->IsNull() || foto->AsBytes().isEmpty(), QStringLiteral("Selecione uma Foto!"), btnPesquisar}});
}

// Shows the photo that is current in cdsSetFoto, so the caller must place the cursor first. The
// dialog has no parent and is destroyed as soon as LightBox returns.
void MostrarFotoSetor(bool SomenteLeitura)
{
    auto tela = std::make_unique<TfrmAnaliseRiscoSetFoto>(nullptr);
    // Set before the dialog opens, so that it appears in the right mode from the start.
    tela->SomenteLeitura(SomenteLeitura);
    tela->LightBox();
}

#include "moc_setor.cpp"
