/*
 * Runs steps when tabs are shown or left, by listening to the page control's OnChange with the tab
 * as context, so that a connection ends with its tab. While MontaNaPrimeiraVez builds a tab,
 * montando_ marks it and the steps registered for it are also queued in pendentes_, to run after
 * the build.
 */
#include "core/forms/contextoabas.h"

#include "core/forms/acesso.h"
#include "core/forms/padrao.h"
#include "platform/ui/pagecontrol.h"

#include <QPointer>
#include <QScopeGuard>

#include <memory>

using qv::ui::TPageControl;
using qv::ui::TTabSheet;

void TContextoPaginas::AoMostrar(TTabSheet* aba, std::function<void()> passo)
{
    // A slot connected during an emission is not called by that emission, so the current showing
    // is served from the queue and later ones by the connection.
    if (aba == montando_)
        pendentes_.push_back(passo);
    TPageControl* pc = aba->PageControl();
    QObject::connect(pc, &TPageControl::OnChange, aba, [pc, aba, passo] {
        if (pc->ActivePage() == aba)
            TfrmPadrao::Protegido(passo);
    });
}

void TContextoPaginas::NaPrimeiraVez(TTabSheet* aba, std::function<void()> passo)
{
    TPageControl* pc = aba->PageControl();
    // Starts true when the step is queued, so that the connection does not run it a second time.
    auto feito = std::make_shared<bool>(aba == montando_);
    if (*feito)
        pendentes_.push_back(passo);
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
        // Going from A to B runs A's step; going on from B to C does not, since the previous page
        // is then B.
        const bool deixada = anterior->data() == aba && atual != aba;
        *anterior = atual;
        if (deixada)
            TfrmPadrao::Protegido(passo);
    });
}

void TContextoPaginas::MontaNaPrimeiraVez(std::initializer_list<TTabSheet*> abas, std::function<void()> monta)
{
    // One flag for the whole group: showing any of its tabs builds them all, once.
    auto feito = std::make_shared<bool>(false);
    // Copied because the initializer list does not outlive this call; the pointers turn null if a
    // tab is destroyed.
    const std::vector<QPointer<TTabSheet>> grupo(abas.begin(), abas.end());
    for (TTabSheet* aba : abas) {
        TPageControl* pc = aba->PageControl();
        QObject::connect(pc, &TPageControl::OnChange, aba, [this, pc, aba, grupo, monta, feito] {
            if (*feito || pc->ActivePage() != aba)
                return;
            *feito = true;
            montando_ = aba;
            pendentes_.clear();
            auto fim = qScopeGuard([this] {
                montando_ = nullptr;
                pendentes_.clear();
            });
            TfrmPadrao::Protegido([&] {
                // Made while its page is out of view, so that its widgets show
                // with the page at once, as those of a page built with the form
                // do (a widget added to a parent in view waits for the event
                // loop to show it).
                const bool emVista = aba->isVisible();
                if (emVista)
                    aba->hide();
                // Runs after the access rules below, so the page reappears with its buttons
                // already in their final state.
                auto mostra = qScopeGuard([aba, emVista] {
                    if (emVista)
                        aba->show();
                });
                monta();
                for (const QPointer<TTabSheet>& g : grupo)
                    if (g && g->window()->isVisible())
                        AplicaAcessoComponentes(g);
            });
            // Ended before the steps run, so that whatever they register is connected but not
            // queued.
            montando_ = nullptr;
            const std::vector<std::function<void()>> passos = std::move(pendentes_);
            pendentes_.clear();
            for (const std::function<void()>& p : passos)
                TfrmPadrao::Protegido(p);
        });
    }
}
