/*
 * Decides which buttons, tabs and menu actions the user gets, from permission rows reached through
 * one process-wide set of functions. A component's tag becomes a screen code, the code finds a
 * row, and Concede reads one permission from it. A missing row stays distinct from a row that
 * refuses, because the callers treat the two differently. SetAcessoTelas has to run before the
 * rules are applied; until then no code has a row.
 */
#include "core/forms/acesso.h"

#include "core/catalog/ArqMain.h"
#include "platform/data/dataset.h"
#include "platform/ui/controls.h"
#include "platform/ui/pagecontrol.h"
#include "platform/ui/ribbon.h"
#include "platform/ui/vcl.h"

#include <QAction>

using namespace qv::ui;

bool Concede(const TNivelAcesso& n, TPermissao p)
{
    switch (p) {
    case TPermissao::Inclui:
        return n.NIVINCLUI == 1;
    case TPermissao::Altera:
        return n.NIVALTERA == 1;
    case TPermissao::Exclui:
        return n.NIVEXCLUI == 1;
    case TPermissao::Visualiza:
        return n.NIVVISUALIZA == 1;
    case TPermissao::Imprime:
        return n.NIVIMPRIME == 1;
    case TPermissao::Opera:
        return n.NIVOPERA == 1;
    }
    // Reached only with a value outside the enumeration, which is refused.
    return false;
}

TAcessoTelas& AcessoTelas()
{
    // Built on the first call and shared by all callers; the reference lets a caller replace a
    // single function.
    static TAcessoTelas a;
    return a;
}

void SetAcessoTelas(const TAcessoTelas& acesso)
{
    AcessoTelas() = acesso;
}

std::optional<TNivelAcesso> NivelAcesso(const QString& srtCodigo)
{
    const auto& f = AcessoTelas().Nivel;
    // Calling an empty std::function throws, so each accessor tests it first and falls back to a
    // neutral answer.
    return f ? f(srtCodigo) : std::nullopt;
}

bool SessaoSuporte()
{
    const auto& f = AcessoTelas().Suporte;
    return f && f();
}

QString SessaoUsuLogin()
{
    const auto& f = AcessoTelas().UsuLogin;
    return f ? f() : QString();
}

std::optional<TNivelAcesso> NivelDoDataSet(qv::data::TClientDataSet* cds, const QString& srtCodigo)
{
    if (!cds || !cds->Active())
        return std::nullopt;
    using C = catalogo::ArqMain::cdsControleNivelAcesso::Campo;
    // The values come back in the order of this field list, so l[0] is the code and l[1] to l[6]
    // the permissions; change the list and the indexes below together.
    const QVariant v = cds->Lookup(C::SRTCODIGO, srtCodigo,
        QStringList{C::SRTCODIGO, C::NIVINCLUI, C::NIVALTERA, C::NIVEXCLUI, C::NIVVISUALIZA, C::NIVIMPRIME, C::NIVOPERA}
            .join(QLatin1Char(';')));
    // Without a match the variant converts to an empty list, which the size test below turns into
    // no row.
    const QVariantList l = v.toList();
    // Lookup's match is exact; the code is compared again for its case.
    if (l.size() != 7 || l[0].toString() != srtCodigo)
        return std::nullopt;
    TNivelAcesso n;
    n.NIVINCLUI = l[1].toInt();
    n.NIVALTERA = l[2].toInt();
    n.NIVEXCLUI = l[3].toInt();
    n.NIVVISUALIZA = l[4].toInt();
    n.NIVIMPRIME = l[5].toInt();
    n.NIVOPERA = l[6].toInt();
    return n;
}

std::optional<TPermissao> PermissaoDoNome(const QString& nome)
{
    if (nome.size() < 6)
        return std::nullopt;
    // Only six letters count: btnIncContato gives BTNINC and so Inclui, btnCancelar gives BTNCAN
    // and so nothing, while btnImportar would give BTNIMP and so Imprime.
    const QString p = nome.left(6).toUpper();
    if (p == QLatin1String("BTNINC"))
        return TPermissao::Inclui;
    if (p == QLatin1String("BTNALT"))
        return TPermissao::Altera;
    if (p == QLatin1String("BTNEXC"))
        return TPermissao::Exclui;
    if (p == QLatin1String("BTNVIS"))
        return TPermissao::Visualiza;
    if (p == QLatin1String("BTNIMP"))
        return TPermissao::Imprime;
    if (p == QLatin1String("BTNOPE"))
        return TPermissao::Opera;
    return std::nullopt;
}

void AplicaAcessoComponentes(QObject* form)
{
    const bool suporte = SessaoSuporte();
    ForEachComponent(form, [&](QObject* o) {
        if (IsAccessButton(o)) {
            auto* b = static_cast<QWidget*>(o);
            const int tag = Tag(o);
            if (tag == 0) {
                b->setEnabled(false);
            } else if (tag == 1) {
                b->setEnabled(true);
            } else if (const auto perm = PermissaoDoNome(o->objectName())) {
                const auto nivel = NivelAcesso(ScreenCode(tag));
                // A missing row disables the button, as a refusal does.
                b->setEnabled(nivel && Concede(*nivel, *perm));
            }
            // Placed last so that it overrides every case above, tag 0 included.
            if (suporte)
                b->setEnabled(true);
        } else if (auto* ts = qobject_cast<TcxTabSheet*>(o)) {
            const int tag = ts->Tag();
            // Tag 0 means the opposite of what it does on a button: the tab is shown.
            if (tag == 0) {
                ts->SetTabVisible(true);
            } else {
                const auto nivel = NivelAcesso(ScreenCode(tag));
                ts->SetTabVisible(nivel && Concede(*nivel, TPermissao::Visualiza));
            }
        }
    });
}

void AplicaAcessoMenu(QObject* window)
{
    ForEachComponent(window, [&](QObject* o) {
        if (auto* large = qobject_cast<TdxBarLargeButton*>(o)) {
            const int tag = large->Tag();
            if (tag == 0) {
                large->setEnabled(false);
            } else if (tag == 1) {
                large->setEnabled(true);
            } else if (const auto nivel = NivelAcesso(ScreenCode(tag))) {
                large->setEnabled(Concede(*nivel, TPermissao::Visualiza));
            }
            return;
        }
        if (qobject_cast<TdxBarItem*>(o) || qobject_cast<TdxBarSubItem*>(o))
            return;
        auto* a = qobject_cast<QAction*>(o);
        if (!a || !o->property("Tag").isValid())
            return;
        // Hidden first, so an action whose code has no row stays hidden, unlike a large button.
        // Tags 0 and 1 are not special here and are looked up as codes.
        a->setVisible(false);
        if (const auto nivel = NivelAcesso(ScreenCode(Tag(a))))
            a->setVisible(Concede(*nivel, TPermissao::Visualiza));
    });
}
