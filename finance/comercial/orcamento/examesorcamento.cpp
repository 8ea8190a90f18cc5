/*
 * Builds the exam page's grid and buttons and sends the button clicks to the dialogs that change
 * the exam lines. The page keeps no rows itself: the grid, the handlers and the dialogs work on
 * dmArqComercial->cdsOrcamentoExame, and the quote's number, year, revision and núcleo are asked
 * of the form at each use. Showing the page reads the lines again, and the form's release callback
 * switches the buttons. For a new or edited line the handler first puts the data set in insert or
 * edit state and then opens the dialog, which relies on that state.
 */
#include "finance/comercial/orcamento/examesorcamento.h"

#include "core/forms/abalista.h"
#include "core/forms/padraocadastro.h"
#include "core/util/mensagens.h"
#include "finance/catalog/ArqComercial.h"
#include "finance/comercial/orcamento/contexto.h"
#include "finance/comercial/orcamento/linhasorcamento.h"
#include "finance/comum/cadastros.h"
#include "finance/datamodules/ArqComercial.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbgrid.h"
#include "platform/ui/pagecontrol.h"

#include <QHBoxLayout>

namespace ncm = catalogo::ArqComercial;
using CposExaOrc = ncm::cdsOrcamentoExame::Campo;
using qv::data::TClientDataSet;

namespace {

TClientDataSet* examesOrcamento()
{
    return dmArqComercial->cdsOrcamentoExame;
}

} // namespace

TOrcamentoExames::TOrcamentoExames(TContextoOrcamento* form, qv::ui::TTabSheet* tsExame)
    : QObject(form->Dono()), form_(form)
{
    // l is a local builder; what must last beyond the constructor is kept in grdExames and the
    // button members.
    TAbaLista l(tsExame, dmArqComercial->dsOrcamentoExame, "grdExames", {.somenteLeitura = true});
    grdExames = l.grade;
    grdExames->AddColumns({{CposExaOrc::EXANOMECOMERCIAL, QStringLiteral("Nome Exame"), 280},
        {CposExaOrc::COEQUANTIDADE, QStringLiteral("Quantidade"), 85},
        {CposExaOrc::COEVALOR, QStringLiteral("Valor"), 100}, {CposExaOrc::COEDESCONTO, QStringLiteral("Desconto"), 75},
        {CposExaOrc::Total, QStringLiteral("Total"), 105},
        {CposExaOrc::COETIPOCOBRANCA, QStringLiteral("Tipo de Cobrança"), 125},
        {CposExaOrc::COEDESCCOBRANCA, QStringLiteral("Descrição da Cobrança"), 170}});
    btnLancarDesconto = l.Botao(
        "btnLancarDesconto", QStringLiteral("Lançar Desconto"), 1, this, &TOrcamentoExames::btnLancarDescontoClick);
    btnIncExame = l.Botao(
        "btnIncExame", QStringLiteral("Novo"), 3001001, this, &TOrcamentoExames::btnIncExameClick, CorBotaoNovo());
    btnAltExame = l.Botao(
        "btnAltExame", QStringLiteral("Editar"), 3001001, this, &TOrcamentoExames::btnAltExameClick, CorBotaoEditar());
    btnExcExame = l.Botao("btnExcExame", QStringLiteral("Excluir"), 3001001, this, &TOrcamentoExames::btnExcExameClick,
        CorBotaoExcluir());

    // Both callbacks hold this, so the object has to live for as long as the form can call them.
    form_->AoMostrar(tsExame, [this] { Reabre(); });
    form_->AoLiberar(tsExame, [this](bool liberada) { liga(liberada); });
}

TOrcamentoExames::~TOrcamentoExames() = default;

void TOrcamentoExames::liga(bool liberada)
{
    for (qv::ui::TcxButton* b : {btnIncExame, btnAltExame, btnExcExame, btnLancarDesconto})
        form_->Liga(b, liberada);
}

void TOrcamentoExames::Reabre()
{
    // Without a quote there are no keys to query by, so the set is left as it was.
    if (!form_->TemOrcamento())
        return;
    qv::finance::CursorPesquisa cursor(Qt::BusyCursor);
    dmArqComercial->MontaSQLOrcamentoExame(form_->Numero(), form_->Ano(), form_->Revisao(), form_->NucCodigo());
    examesOrcamento()->Open();
}

void TOrcamentoExames::btnIncExameClick()
{
    // The three texts are for a missing seller, a missing client and a quote not yet saved. A
    // refusal leaves before Append, so no half-made row remains.
    if (!form_->ConfereInclusao({QStringLiteral("É necessário informar um vendedor para Relacionar um Exame!"),
            QStringLiteral("É necessário informar um Cliente para Relacionar um Exame!"),
            QStringLiteral("Para incluir um Exame é necessário Gravar o Orçamento! Deseja gravar?")}))
        return;
    TClientDataSet* e = examesOrcamento();
    if (!e->Active())
        Reabre();
    // The copy is taken before Append. The dialog looks for a repeated exam in cdsClone, since
    // searching the live set would move it off the row being inserted.
    TdmArqComercial::CopiaDados(e, dmArqComercial->cdsClone);
    e->Append();
    QString retorno;
    // False means that saving raised an error, whose text is in retorno. Cancelling the dialog
    // returns true, so it gives no message here.
    if (!TfrmExameOrcamento::ModalExameOrcamento(
            form_->Numero(), form_->Ano(), form_->Revisao(), form_->NucCodigo(), retorno, form_->Dono()))
        MsgInformacao(QStringLiteral("Houve um problema ao gravar o Exame: ") + retorno);
}

void TOrcamentoExames::btnAltExameClick()
{
    TClientDataSet* e = examesOrcamento();
    // No copy is made for an edit, because the dialog checks for repeated exams only on a row
    // being inserted.
    if (!TAbaLista::EditaLinha(e, QStringLiteral("Não existem registros para Editar!")))
        return;
    QString retorno;
    if (!TfrmExameOrcamento::ModalExameOrcamento(
            form_->Numero(), form_->Ano(), form_->Revisao(), form_->NucCodigo(), retorno, form_->Dono()))
        MsgInformacao(QStringLiteral("Houve um problema ao Gravar o Exame: ") + retorno);
}

void TOrcamentoExames::btnExcExameClick()
{
    if (TAbaLista::ExcluiLinha(examesOrcamento(), QStringLiteral("Não existem registros para excluir!"),
            QStringLiteral("Deseja excluir o registro?"), examesOrcamento()))
        examesOrcamento()->Refresh();
}

void TOrcamentoExames::btnLancarDescontoClick()
{
    // DescontoExames ignores the keys it is given and writes to the rows loaded in the set, so the
    // set must already hold this revision's lines.
    if (!TAbaLista::TemLinhas(examesOrcamento())) {
        MsgInformacao(QStringLiteral("Não existem Exames para Lançar Desconto!"));
        return;
    }
    QString retorno;
    if (!TfrmDescontoGeral::DescontoExames(
            form_->Numero(), form_->Ano(), form_->Revisao(), form_->NucCodigo(), retorno, form_->Dono()))
        MsgInformacao(QStringLiteral("Houve um problema ao lançar os Descontos nos Exames: ") + retorno);
}

#include "moc_examesorcamento.cpp"
