#pragma once
// Page controls: TPageControl with TTabSheet pages (tabs may be hidden while the
// page stays reachable in code), and the wizard kind, TActivePageControl with
// TActiveTabSheet pages that carry their own button bar and refuse to be left
// forward while their entries fail the validator.

#include "platform/ui/controls.h"

#include <QTabBar>
#include <QWidget>

#include <functional>

namespace qv::data {
class TDataSource;
}

namespace qv::ui {

class TPageStack;

class TPageControl;

// A page. Screens give it a layout of their own (QVBoxLayout(sheet) and so on).
class TTabSheet : public QWidget {
    Q_OBJECT
public:
    explicit TTabSheet(TPageControl* pageControl, const QString& caption = QString());
    ~TTabSheet() override;
    TPageControl* PageControl() const { return pageControl_; }
    QString Caption() const { return caption_; }
    void SetCaption(const QString& c);
    bool TabVisible() const { return tabVisible_; }
    void SetTabVisible(bool v);
    int PageIndex() const;
    int Tag() const { return qv::ui::Tag(this); }
    void SetTag(int t) { qv::ui::SetTag(this, t); }

private:
    friend class TPageControl;
    TPageControl* pageControl_ = nullptr;
    QString caption_;
    bool tabVisible_ = true;
};

// The component pack's page: the one the forms' access rule shows or hides by
// its tag (wizard pages and plain pages are left alone).
class TcxTabSheet : public TTabSheet {
    Q_OBJECT
public:
    using TTabSheet::TTabSheet;
};

// Where the tabs of a page control sit: above the pages, or in a column on
// their left with the captions written across (for many pages).
enum class TTabPosition { tpTop, tpLeft };

class TPageControl : public QWidget {
    Q_OBJECT
public:
    explicit TPageControl(QWidget* parent = nullptr);
    ~TPageControl() override;

    int PageCount() const { return pages_.size(); }
    TTabSheet* Pages(int i) const { return pages_.value(i); }
    TTabSheet* ActivePage() const;
    void SetActivePage(TTabSheet* page); // in code: no change check
    int ActivePageIndex() const { return active_; }
    void SetActivePageIndex(int i);
    // The tab bar (its tabs are those of the pages whose tab is visible).
    QTabBar* TabBar() const;
    TTabPosition TabPosition() const { return tabPosition_; }
    void SetTabPosition(TTabPosition position);

    // Asked when the user picks another page by its tab; refusing keeps the page.
    std::function<void(TPageControl*, bool& allowChange)> OnChanging;

    // Picks a page as a click on its tab does (goes through CanChange).
    bool SelectPageByUser(TTabSheet* page);
    // While a user change is being asked (OnChanging): the page it would go to.
    TTabSheet* ChangingTo() const { return changingTo_; }

signals:
    void OnChange(); // the active page changed

protected:
    // The step that decides whether the active page may change (user changes).
    virtual bool CanChange();

private:
    friend class TTabSheet;
    class Bar;
    void addPage(TTabSheet* p);
    void removePage(TTabSheet* p);
    void rebuildBar();
    void syncBar();
    QList<TTabSheet*> pages_;
    int active_ = -1;
    Bar* bar_ = nullptr;
    TPageStack* stack_ = nullptr;
    bool syncing_ = false;
    TTabSheet* changingTo_ = nullptr;
    TTabPosition tabPosition_ = TTabPosition::tpTop;
};

// --- wizard ----------------------------------------------------------------

enum class TbBotao { bAnterior, bProximo, bFinalzar, bFechar };
using TBtnClickEvent = std::function<void(QObject* sender, TbBotao botao)>;

class TActiveTabSheet;

class TActivePageControl : public TPageControl {
    Q_OBJECT
public:
    explicit TActivePageControl(QWidget* parent = nullptr);
    bool ValidaComponentes = true; // validate the page left by its tab
    bool MensagemSaida = false; // ask before cancelling
    qv::data::TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(qv::data::TDataSource* ds);
    // Cancels the data source's dataset edit (what "Cancelar" does with it).
    void CancelaDataSource();

protected:
    bool CanChange() override;

private:
    qv::data::TDataSource* dataSource_ = nullptr;
    std::function<void()> cancelData_;
};

class TActiveTabSheet : public TTabSheet {
    Q_OBJECT
public:
    explicit TActiveTabSheet(TActivePageControl* pageControl, const QString& caption = QString());

    bool ExibeGuia() const { return exibeGuia_; }
    void SetExibeGuia(bool v);
    bool BotaoAnterior() const;
    void SetBotaoAnterior(bool v);
    bool BotaoProximo() const;
    void SetBotaoProximo(bool v);
    bool BotaFinalizar() const;
    void SetBotaFinalizar(bool v);
    bool BotaoFechar() const;
    void SetBotaoFechar(bool v);
    TActiveTabSheet* GuiaAnterior = nullptr;
    TBtnClickEvent ClickBotao;
    TBtnClickEvent BeforeClickBotao;

    QWidget* pnlFundo() const { return pnlFundo_; }
    TcxButton* btnAnterior() const { return btnAnterior_; }
    TcxButton* btnProximo() const { return btnProximo_; }
    TcxButton* btnFinalizar() const { return btnFinalizar_; }
    TcxButton* btnFechar() const { return btnFechar_; }

    void FocoNoBotao(TbBotao botao);
    void SetFocus();
    // The handler of the four buttons.
    void OnButtonClick(QObject* sender);

    TActivePageControl* WizardControl() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* ownerForm() const;
    bool exibeGuia_ = true;
    QWidget* pnlFundo_ = nullptr;
    TcxButton* btnAnterior_ = nullptr;
    TcxButton* btnProximo_ = nullptr;
    TcxButton* btnFinalizar_ = nullptr;
    TcxButton* btnFechar_ = nullptr;
};

} // namespace qv::ui
