/*
 * Runs the register in which the customer's exams are searched, edited and priced, with its boxes
 * bound through dsDados to the cdsExame dataset of dmArqCadastroGeral. A search closes that
 * dataset, fills its parameters and opens it again; including or altering then puts a row into an
 * editing state, and the size-class lookup and the price calculation write to it only in that
 * state. The price is worked out from the texts in the boxes, not from the fields, so it follows
 * the typing. Saving first pushes those texts into the fields, then checks name and type, and
 * leaves the storing to the base form.
 */
#include "medicine/exames/examecadastro.h"

#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/forms/painelcampos.h"
#include "core/session/sessao.h"
#include "core/util/datas.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "medicine/exames/cadastros.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/data/formatting.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/lightbox.h"
#include "platform/ui/vcl.h"

#include <QApplication>
#include <QGroupBox>
#include <QHBoxLayout>

using qv::data::DataSetState;
using qv::data::TClientDataSet;
using qv::ui::TDBEdit;
namespace cadastro = catalogo::ArqCadastroGeral;

namespace {

constexpr int kTelaExame = 1001018;

// The exam's attendance kinds as the radio group lists them, three to a row.
const QStringList kTiposAtendimentoExame{QStringLiteral("Acuidade"), QStringLiteral("ASO/Ficha Clínica"),
    QStringLiteral("Audiométrico"), QStringLiteral("Avaliação Clínica"), QStringLiteral("Avaliação Psicológica"),
    QStringLiteral("Padrão"), QStringLiteral("Dinamométrico")};
// Stored codes, position for position with the captions above, so the two lists must change
// together. The order on screen is not numeric: "ASO/Ficha Clínica" comes second but stores 3,
// "Audiométrico" comes third and stores 2, and "Padrão", the sixth, stores 4.
const QStringList kValoresAtendimentoExame{QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("2"),
    QStringLiteral("5"), QStringLiteral("6"), QStringLiteral("4"), QStringLiteral("7")};

// A box's text as a number in the session's format; false when blank or not a number.
bool numeroDoExame(const QLineEdit* e, double& valor)
{
    // A null box yields an empty text and so counts as not a number; callers may use valor only
    // when the result is true.
    const QString t = e ? e->text().trimmed() : QString();
    return !t.isEmpty() && qv::data::TryStrToFloat(t, valor);
}

// A null box counts as blank, and so does one that holds nothing but spaces.
bool vazioNoExame(const QLineEdit* e)
{
    return !e || e->text().trimmed().isEmpty();
}

} // namespace

TfrmExameCadastro::TfrmExameCadastro(QWidget* parent) : TfrmPadraoCadastro(parent)
{
    using C = cadastro::cdsExame::Campo;
    setObjectName(QStringLiteral("frmExameCadastro"));
    SetCaption(QStringLiteral("Cadastro - Exames"));
    resize(860, 680);
    SetTag(kTelaExame);
    for (qv::ui::TcxButton* b : {btnIncluir, btnAlterar, btnExcluir})
        qv::ui::SetTag(b, kTelaExame);
    TClientDataSet* ds = dmArqCadastroGeral->DataSet(QStringLiteral("cdsExame"));
    dsDados->SetDataSet(ds);
    // The size class is typed by name and looked up on Enter: its name is
    // written here, though the server keeps only its code.
    if (qv::data::TField* f = ds->FindField(C::PORDESCRICAO); f && f->ReadOnly()) {
        // Only a field that was read-only is opened and noted by its index. The dataset outlives
        // this form, so the destructor needs the list to close exactly these again.
        f->SetReadOnly(false);
        somenteLeitura_ << f->Index();
    }

    cbxTipoPesquisa->SetItems({QStringLiteral("Código"), QStringLiteral("CBHPM"), QStringLiteral("Nome Comercial"),
        QStringLiteral("Nome Técnico")});
    // Position 2 is the commercial name. btnPesquisarClick switches on these positions, so
    // reordering the items would change which parameter a search fills.
    cbxTipoPesquisa->SetItemIndex(2);
    cxGridDados->AddColumn(C::EXACODIGO, QStringLiteral("Código"), 80);
    cxGridDados->AddColumn(C::EXACBHPM, QStringLiteral("CBHPM"), 100);
    cxGridDados->AddColumn(C::EXANOMECOMERCIAL, QStringLiteral("Nome Comercial"), 420);
    cxGridDados->AddColumn(C::EXAVALOR, QStringLiteral("Valor"), 110);

    // The CBHPM table.
    gbCBHPM = new QGroupBox(QStringLiteral(" Tabela CBHPM "));
    gbCBHPM->setObjectName(QStringLiteral("gbCBHPM"));
    auto* cbhpm = new TPainelCampos(gbCBHPM, dsDados, 4);
    cbhpm->Campo({C::EXACUSTOOPER, QStringLiteral("Custo Operação"), 10, {}, TipoCampo::Texto})
        .Campo({C::PORDESCRICAO, QStringLiteral("Porte / Valor"), 12, {}, TipoCampo::Texto})
        .Campo({C::PORVALOR, QStringLiteral(" "), 10, {}, TipoCampo::Texto})
        .Campo({C::EXAQTDPORTE, QStringLiteral("Quantidade do Porte"), 10, {}, TipoCampo::Texto})
        .Quebra()
        .Campo({C::EXAVALOR, QStringLiteral("Valor do Exame"), 12, {}, TipoCampo::Texto})
        .Campo({C::EXAIMPASO, QStringLiteral("Imprimir no ASO"), 0, {}, TipoCampo::Marca, {"1", "0"}});
    cbhpm->Monta();
    edtCustoOperacao = cbhpm->Controle<TDBEdit>(C::EXACUSTOOPER);
    edtPorDescricao = cbhpm->Controle<TDBEdit>(C::PORDESCRICAO);
    edtPorValor = cbhpm->Controle<TDBEdit>(C::PORVALOR);
    edtQtdPorte = cbhpm->Controle<TDBEdit>(C::EXAQTDPORTE);
    edtValorExame = cbhpm->Controle<TDBEdit>(C::EXAVALOR);
    chkImprimirASO = cbhpm->Controle<qv::ui::TDBCheckBox>(C::EXAIMPASO);
    edtPorDescricao->SetCharCase(qv::ui::TEditCharCase::ecUpperCase);
    // The value comes from the size class found by edtPorDescricaoEnter, and CalculaValor reads it
    // from this box; typing here would let value and class drift apart.
    edtPorValor->setReadOnly(true);

    // The complements.
    gbComplementos = new QGroupBox(QStringLiteral(" Complementos "));
    gbComplementos->setObjectName(QStringLiteral("gbComplementos"));
    auto* compl_ = new TPainelCampos(gbComplementos, dsDados, 4);
    compl_->Campo({C::EXAFILME, QStringLiteral("Filme"), 0, {}, TipoCampo::Marca, {"1", "0"}})
        .Campo({C::EXAFILMEVALOR, QStringLiteral("Qtd. Fillme"), 8, {}, TipoCampo::Texto})
        .Campo({C::EXAPORTEANESTESICO, QStringLiteral("P. Anes."), 6, {}, TipoCampo::Texto})
        .Campo({C::EXANUMAUXILIAR, QStringLiteral("N. Auxiliar"), 6, {}, TipoCampo::Texto});
    compl_->Monta();
    chkFilme = compl_->Controle<qv::ui::TDBCheckBox>(C::EXAFILME);
    edtFilmeValor = compl_->Controle<TDBEdit>(C::EXAFILMEVALOR);
    edtPorteAnestesico = compl_->Controle<TDBEdit>(C::EXAPORTEANESTESICO);
    edtNumAuxiliar = compl_->Controle<TDBEdit>(C::EXANUMAUXILIAR);
    edtPorteAnestesico->setToolTip(QStringLiteral("Porte Anestésico"));
    edtNumAuxiliar->setToolTip(QStringLiteral("Número de Auxiliar"));

    // The exam's type: its text, and the button that opens the type register.
    auto* tipo = new QWidget;
    auto* lt = new QHBoxLayout(tipo);
    lt->setContentsMargins(0, 0, 0, 0);
    edtTipoExame = new TDBEdit(tipo);
    edtTipoExame->setObjectName(QStringLiteral("edtTipoExame"));
    edtTipoExame->SetDataSource(dsDados);
    edtTipoExame->SetDataField(C::TEXDESCRICAO);
    // The text arrives together with TEXCODIGO from the type register; typed by hand, it would no
    // longer belong to the code.
    edtTipoExame->setReadOnly(true);
    btnTipoExame = BotaoPadrao(tipo, "btnTipoExame", QStringLiteral("..."), 1, {}, false);
    btnTipoExame->setToolTip(QStringLiteral("Cadastro - Tipo de Exame"));
    btnTipoExame->setFixedWidth(32);
    lt->addWidget(edtTipoExame, 1);
    lt->addWidget(btnTipoExame);
    LigaBotao(ComoBotao(btnTipoExame), this, &TfrmExameCadastro::btnTipoExameClick);

    rgTipoAtendimento = new qv::ui::TDBRadioGroup(QStringLiteral("Tipo de Atendimento"));
    rgTipoAtendimento->setObjectName(QStringLiteral("rgTipoAtendimento"));
    rgTipoAtendimento->SetItems(kTiposAtendimentoExame);
    rgTipoAtendimento->SetValues(kValoresAtendimentoExame);
    rgTipoAtendimento->SetColumns(3);
    rgTipoAtendimento->SetDataSource(dsDados);
    rgTipoAtendimento->SetDataField(C::EXAATETIPO);

    CamposManutencao(4)
        .Campo({C::EXACODIGO, QStringLiteral("Código"), 8, {}, TipoCampo::Texto})
        .Campo({C::EXACBHPM, QStringLiteral("CBHPM"), 10, {}, TipoCampo::Texto})
        .Quebra()
        .Campo({C::EXANOMECOMERCIAL, QStringLiteral("Nome Comercial"), 60, {}, TipoCampo::Texto}, 2)
        .Campo({C::EXANOMETECNICO, QStringLiteral("Nome Técnico"), 60, {}, TipoCampo::Texto}, 2)
        .Quebra()
        .Widget(QStringLiteral("Tipo de Exame"), tipo, 2)
        .Campo({C::EXACODESOCIAL, QStringLiteral("Cod. eSocial"), 6, {}, TipoCampo::Texto})
        .Quebra()
        .Widget(QString(), gbCBHPM, 4)
        .Quebra()
        .Campo({C::EXAMETODOAVALIADO, QStringLiteral("Método Avaliado"), 0, {}, TipoCampo::Memo}, 2)
        .Campo({C::EXAPREPARO, QStringLiteral("Preparo"), 0, {}, TipoCampo::Memo}, 2)
        .Quebra()
        .Widget(QString(), gbComplementos, 4)
        .Quebra()
        .Campo({C::EXAOBSPCMSO, QStringLiteral("Observações PCMSO:"), 0, {}, TipoCampo::Memo}, 4)
        .Quebra()
        .Widget(QString(), rgTipoAtendimento, 4);
    CamposManutencao().Monta();
    edtExaCodigo = CamposManutencao().Controle<TDBEdit>(C::EXACODIGO);
    // A new exam starts with 0 here and gets its code from the server, so the box takes no typing.
    edtExaCodigo->setReadOnly(true);
    edtCBHPM = CamposManutencao().Controle<TDBEdit>(C::EXACBHPM);
    edtNomeComercial = CamposManutencao().Controle<TDBEdit>(C::EXANOMECOMERCIAL);
    edtNomeTecnico = CamposManutencao().Controle<TDBEdit>(C::EXANOMETECNICO);
    edtCodESocial = CamposManutencao().Controle<TDBEdit>(C::EXACODESOCIAL);

    // Qt sends textEdited for typing but not for setText, so boxes filled from the dataset do not
    // reprice an exam. The size-class name is left out because it takes effect on Enter, where
    // edtPorDescricaoEnter asks for the price itself.
    for (TDBEdit* e : {edtCustoOperacao, edtQtdPorte, edtFilmeValor})
        connect(e, &QLineEdit::textEdited, this, [this] { Protegido([this] { CalculaValor(); }); });
    LigaBotao(chkFilme, this, &TfrmExameCadastro::chkFilmeClick);
}

TfrmExameCadastro::~TfrmExameCadastro()
{
    // Puts read-only back on the fields the constructor opened, so the next user of the shared
    // dataset finds them as they were.
    TClientDataSet* ds = ListDataSet();
    for (int i : std::as_const(somenteLeitura_))
        ds->Field(i)->SetReadOnly(true);
}

void TfrmExameCadastro::FormShow(QObject* sender)
{
    TfrmPadraoCadastro::FormShow(sender);
    edtPesquisa->setFocus(Qt::OtherFocusReason);
}

// Rebuilds the list from one kind of search. The four search parameters are emptied first because
// only the one of the chosen kind is filled again; a value from the search before would otherwise
// be sent along.
void TfrmExameCadastro::btnPesquisarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnPesquisarClick(sender);
    qv::ui::TBusyCursor espera;
    const cadastro::cdsExame ds(ListDataSet());
    const QString texto = edtPesquisa->Text();
    ds->Close();
    ds.Params().CLICODIGO().SetValue(Sessao.CliCodigo);
    ds.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
    for (qv::data::TParam* p : {&ds.Params().EXACODIGO(), &ds.Params().EXACBHPM(), &ds.Params().EXANOMECOMERCIAL(),
             &ds.Params().EXANOMETECNICO()})
        p->SetValue(QVariant());
    // Positions and TIPOPARAMETRO do not run alike: position 0 sends 1 (code), 1 sends 4 (CBHPM),
    // 3 sends 3 (technical name), and position 2 falls to the default, which sends 2 (commercial
    // name).
    switch (cbxTipoPesquisa->ItemIndex()) {
    case 0:
        ds.Params().TIPOPARAMETRO().SetValue(1);
        // A text that is no number, such as "x", is searched as code 0, which lists no exam.
        ds.Params().EXACODIGO().SetValue(TextoComoCodigo(texto));
        break;
    case 1:
        ds.Params().TIPOPARAMETRO().SetValue(4);
        ds.Params().EXACBHPM().SetValue(texto);
        break;
    case 3:
        ds.Params().TIPOPARAMETRO().SetValue(3);
        ds.Params().EXANOMETECNICO().SetValue(texto);
        break;
    default:
        ds.Params().TIPOPARAMETRO().SetValue(2);
        ds.Params().EXANOMECOMERCIAL().SetValue(texto);
        break;
    }
    ds->Open();
}

void TfrmExameCadastro::btnIncluirClick(QObject* sender)
{
    const cadastro::cdsExame ds(ListDataSet());
    if (!ds->Active()) {
        // A new exam before any search: an empty list of the customer to add it to.
        ds.Params().CLICODIGO().SetValue(Sessao.CliCodigo);
        ds.Params().NUCCODIGO().SetValue(Sessao.NucCodigo);
        ds.Params().TIPOPARAMETRO().SetValue(1);
        // Kind 1 is the search by code, and no exam has code 0, which is what keeps the list
        // empty.
        ds.Params().EXACODIGO().SetValue(0);
    }
    TfrmPadraoCadastro::btnIncluirClick(sender);
    // The defaults go in only when the base has really started a new row; otherwise they would be
    // aimed at the current exam or at a closed dataset.
    if (ds->State() != DataSetState::Insert)
        return;
    // EXAATETIPO 4 selects "Padrão" in the radio group. EXAFILME has to be 0 before habilitaFilme
    // runs, as that reads the tick box bound to it.
    ds.EXACODIGO()->SetAsInteger(0);
    ds.EXAFILME()->SetAsInteger(0);
    ds.PORCODIGO()->SetAsInteger(0);
    ds.EXAATETIPO()->SetAsInteger(4);
    ds.CLICODIGO()->SetAsInteger(Sessao.CliCodigo);
    habilitaFilme();
    edtCBHPM->setFocus(Qt::OtherFocusReason);
}

void TfrmExameCadastro::btnAlterarClick(QObject* sender)
{
    TfrmPadraoCadastro::btnAlterarClick(sender);
    // The exam being altered may use film or not, so the quantity box is matched to its tick here.
    habilitaFilme();
}

// Saves through the base class once name and type are present. A failed check shows its message,
// moves the focus to the control that can mend it and returns before the base is reached, so
// nothing is stored.
void TfrmExameCadastro::btnGravarClick(QObject* sender)
{
    const cadastro::cdsExame ds(ListDataSet());
    NormalizaEdits();
    // A box may hold text that its field has not received yet. Without this flush EXANOMECOMERCIAL
    // would be judged, and stored, by its old value.
    for (TDBEdit* e : findChildren<TDBEdit*>())
        e->DataLink().UpdateRecord();
    if (ds.EXANOMECOMERCIAL()->AsString().trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Nome Comercial inválido!"));
        edtNomeComercial->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The focus goes to the button because the type box is read-only and could not be mended by
    // typing.
    if (edtTipoExame->text().trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("Tipo de Exame inválido!"));
        btnTipoExame->setFocus(Qt::OtherFocusReason);
        return;
    }
    TfrmPadraoCadastro::btnGravarClick(sender);
}

// Shows the type register and takes over the row it was left on, code and description together.
// The row belongs to a dataset of dmArqCadastroGeral, so it can still be read after the form is
// gone.
void TfrmExameCadastro::btnTipoExameClick()
{
    const cadastro::cdsExame ds(ListDataSet());
    const cadastro::cdsTipoExame tipos(dmArqCadastroGeral->DataSet(QStringLiteral("cdsTipoExame")));
    // The type chosen is the register's current row, also after a failure there.
    auto copiaTipo = [&] {
        // Nothing is taken from a closed or empty register, nor from a row still being edited
        // there, which may not have been stored.
        if (!tipos->Active() || tipos->IsEmpty() || tipos->State() != DataSetState::Browse)
            return;
        // Pressed while the list is only browsed, the button starts the edit itself. An empty list
        // has no row to edit and ends at the next check.
        if (ds->State() == DataSetState::Browse && !ds->IsEmpty())
            ds->Edit();
        if (ds->State() != DataSetState::Edit && ds->State() != DataSetState::Insert)
            return;
        ds.TEXCODIGO()->SetValue(tipos.TEXCODIGO()->Value());
        ds.TEXDESCRICAO()->SetValue(tipos.TEXDESCRICAO()->Value());
    };
    {
        TfrmTipoExameManut frm(this);
        try {
            frm.ShowModal();
        } catch (...) {
            copiaTipo();
            throw;
        }
    }
    copiaTipo();
}

void TfrmExameCadastro::FormKeyPress(QObject* sender, QChar& key)
{
    // The lookup comes before the base handler, so it works on the name as typed, whatever Enter
    // does there.
    if (key == QChar(13) && sender == edtPorDescricao)
        edtPorDescricaoEnter();
    TfrmPadraoCadastro::FormKeyPress(sender, key);
}

// Looks the name up among the customer's size classes, which are opened on first use and reused
// while they stay open. An unknown name such as "9z" returns before any write, so code, value and
// price stay; "2b" matches "2B" and brings its code, name and value.
void TfrmExameCadastro::edtPorDescricaoEnter()
{
    const QString nome = edtPorDescricao->text().trimmed();
    if (nome.isEmpty())
        return;
    const cadastro::cdsExame ds(ListDataSet());
    const cadastro::cdsPorteExame porte(dmArqCadastroGeral->DataSet(cadastro::cdsPorteExame::Nome));
    if (!porte->Active()) {
        qv::ui::TBusyCursor espera;
        qv::data::Reabre(porte, {{cadastro::cdsPorteExame::Param::CLICODIGO, Sessao.CliCodigo}});
    }
    if (!porte->Locate(cadastro::cdsPorteExame::Campo::PORDESCRICAO, nome, qv::data::loCaseInsensitive))
        return;
    if (ds->State() != DataSetState::Edit && ds->State() != DataSetState::Insert)
        return;
    ds.PORCODIGO()->SetValue(porte.PORCODIGO()->Value());
    ds.PORDESCRICAO()->SetValue(porte.PORDESCRICAO()->Value());
    ds.PORVALOR()->SetValue(porte.PORVALOR()->Value());
    // Fields filled by code send no textEdited, so the price is asked for here, once PORVALOR is
    // set, since the calculation reads the box bound to it.
    CalculaValor();
}

// The tick decides both whether the film quantity can be typed and whether it counts, so box and
// price change together.
void TfrmExameCadastro::chkFilmeClick()
{
    habilitaFilme();
    CalculaValor();
}

void TfrmExameCadastro::habilitaFilme()
{
    edtFilmeValor->setEnabled(chkFilme->isChecked());
}

// Writes EXAVALOR from three required texts and the optional film quantity. A blank or unreadable
// one among the required texts ends the method early and keeps the former price. With class value
// 48,50, quantity 2 and cost 1,5 the price is 97 + 22,725 = 119,725; a film quantity of 3 adds
// 65,1.
void TfrmExameCadastro::CalculaValor()
{
    const cadastro::cdsExame ds(ListDataSet());
    // Outside an edit there is no row to write to, and a stored exam must keep its price.
    if (ds->State() != DataSetState::Edit && ds->State() != DataSetState::Insert)
        return;
    if (vazioNoExame(edtCustoOperacao) || vazioNoExame(edtPorValor) || vazioNoExame(edtQtdPorte))
        return;
    double custo = 0, valorPorte = 0, qtdPorte = 0;
    // A text that is not a number leaves the price as it is.
    if (!numeroDoExame(edtCustoOperacao, custo) || !numeroDoExame(edtPorValor, valorPorte)
        || !numeroDoExame(edtQtdPorte, qtdPorte))
        return;
    double valor = 0;
    // Film ticked with a blank quantity is priced as if without film, while a quantity that is no
    // number leaves the old price standing.
    if (chkFilme->isChecked() && !vazioNoExame(edtFilmeValor)) {
        double filme = 0;
        if (!numeroDoExame(edtFilmeValor, filme))
            return;
        valor = CalculaValorExameFilme(true, filme, custo, qtdPorte, valorPorte);
    } else {
        valor = CalculaValorExame(custo, qtdPorte, valorPorte);
    }
    ds.EXAVALOR()->SetAsFloat(valor);
}
