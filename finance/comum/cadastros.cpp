#include "finance/comum/cadastros.h"

#include "core/forms/padraocadastro.h"
#include "core/util/cursor.h"
#include "platform/ui/controls.h"

namespace qv::finance {

void MarcaBotoesCadastro(TfrmPadraoCadastro* form, int tela)
{
    for (qv::ui::TcxButton* b : {form->btnIncluir, form->btnAlterar, form->btnExcluir})
        qv::ui::SetTag(b, tela > 0 ? tela : 1);
    if (tela <= 0) {
        // No access levels to read: editing by double click is allowed as the buttons are.
        form->bInc = true;
        form->bAlt = true;
    }
}

CursorPesquisa::CursorPesquisa(Qt::CursorShape forma)
{
    CursorTela(forma);
}

CursorPesquisa::~CursorPesquisa()
{
    CursorTela(Qt::ArrowCursor);
}

void Foca(QWidget* controle)
{
    if (controle)
        controle->setFocus(Qt::OtherFocusReason);
}

qv::data::Decimal ValorDe(const qv::ui::TCalcEdit* caixa)
{
    qv::data::Decimal v;
    // The text shown is what the user saw: no binary rounding of the spin box's double.
    if (qv::data::Decimal::tryParseLocal(caixa->cleanText(), v, 2) != qv::data::Decimal::Ok)
        return qv::data::Decimal(0, 2);
    return v;
}

} // namespace qv::finance
