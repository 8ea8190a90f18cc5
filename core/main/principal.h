#pragma once
// The main window: the ribbon with every entry of the menu table, gated by the
// access levels of the user's group; the backstage menu; the status bar; the
// hourly check for pending client requests; the logoff; the shutdown; and the
// application's exception handler with the reconnection loop.
#include "core/main/menu.h"

#include <QHash>
#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QSystemTrayIcon;
namespace qv::ui {
class TdxRibbon;
class TLocalizer;
} // namespace qv::ui
class QTimer;
class QToolButton;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget* parent = nullptr);
    ~TfrmMain() override;

    qv::ui::TdxRibbon* dxRibbon1; // tabs, groups and the backstage view ("Opções")
    QLabel* rbStatusBar[5];
    QSystemTrayIcon* TrayIcon1;
    QTimer* tmrNotificacao;
    // The translator of the platform controls' own texts: active when the file
    // "TraducaoDev.ini" is beside the executable (its second language).
    qv::ui::TLocalizer* cxLocalizer;

    // The entry's action by component name (nullptr when unknown).
    QAction* Entrada(const QString& componente) const;

    void FormShow();
    void GeraMenu();
    void VerificaSolicitacoes();
    void dxbtnLogoffClick();
    void ExecutaEntrada(const qv::core::EntradaMenu& entrada);

    // The application's exception handler (every unhandled error ends here).
    void ApplicationEvents1Exception(const QString& mensagem);
    bool Reconecta();
    void TentaReconexao();

    // Hooks of the neighbours: analytics session and page views, the TLS
    // libraries, the re-creatable shared objects of the logoff.
    static std::function<void()>& AoIniciarAnalytics();
    static std::function<void()>& AoEncerrarAnalytics();
    static std::function<void(const QString& tela, const QString& titulo)>& AoTrocarTela();

    bool Reconectando() const { return m_reconectando; }

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void FormCreate();
    void montaRibbon();
    void montaStatusBar();
    void TelaAtivaAlterada(QWidget* antes, QWidget* agora);

    QHash<QString, QAction*> m_acoes;
    bool m_resultadoReconexao = false;
    bool m_reconectando = false;
    bool m_fechando = false;
};

extern TfrmMain* frmMain;

// The help links (settings of the installation) and the portal address of today;
// empty when QUILVANE_URL_PORTAL_AJUDA is not set.
QString EnderecoPortalAjuda(const QDate& hoje, const QString& login);
