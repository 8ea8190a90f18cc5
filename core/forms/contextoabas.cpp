#include "core/forms/contextoabas.h"

#include "core/forms/padrao.h"
#include "platform/ui/pagecontrol.h"

#include <QPointer>

#include <memory>

using qv::ui::TPageControl;
using qv::ui::TTabSheet;

void TContextoPaginas::AoMostrar(TTabSheet* aba, std::function<void()> passo)
{
    TPageControl* pc = aba->PageControl();
    QObject::connect(pc, &TPageControl::OnChange, aba, [pc, aba, passo] {
        if (pc->ActivePage() == aba)
            TfrmPadrao::Protegido(passo);
    });
}

void TContextoPaginas::NaPrimeiraVez(TTabSheet* aba, std::function<void()> passo)
{
    TPageControl* pc = aba->PageControl();
    auto feito = std::make_shared<bool>(false);
    QObject::connect(pc, &TPageControl::OnChange, aba, [pc, aba, passo, feito] {
        if (*feito || pc->ActivePage() != aba)
            return;
        *feito = true;
        TfrmPadrao::Protegido(passo);
    });
}

void TContextoPaginas::AoDeixar(TTabSheet* aba, std::function<void()> passo)
{
    TPageControl* pc = aba->PageControl();
    auto anterior = std::make_shared<QPointer<TTabSheet>>(pc->ActivePage());
    QObject::connect(pc, &TPageControl::OnChange, aba, [pc, aba, passo, anterior] {
        TTabSheet* atual = pc->ActivePage();
        const bool deixada = anterior->data() == aba && atual != aba;
        *anterior = atual;
        if (deixada)
            TfrmPadrao::Protegido(passo);
    });
}
