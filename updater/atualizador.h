#pragma once
// The updater's window: ends what is left of the main program, downloads the new
// executable from the installer web server, keeps the old one as a backup,
// copies the new one into the extra folders, swaps it in and starts it.
//
// Settings (environment; no built-in value): QUILVANE_URL_INSTALADOR, the
// installer server's base address ("http://" or "https://", ending with "/"; an
// https peer is verified); QUILVANE_CA_BUNDLE, an extra certificate authority
// for it. A build may set a default address with the CMake option of the same
// name.
//
// When the server publishes "<version>/Quilvane.ex_.sha256" beside the download
// (the sha256sum form: the digest in hexadecimal first), the download is
// accepted only when its SHA-256 matches; QUILVANE_INSTALADOR_EXIGE_SHA256=1
// refuses a download without one. QUILVANE_INSTALADOR_LIMITE_MB bounds the
// download (default 256 MiB): an answer announcing more is refused before a byte
// is written, one without a size is cut at the bound.
#include <QFrame>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

class QLabel;
class QProgressBar;

namespace qv::updater {

class TfrmAtualizador : public QFrame {
    Q_OBJECT
public:
    explicit TfrmAtualizador(QWidget* parent = nullptr);
    ~TfrmAtualizador() override;

    // --- set before the window is shown (main() and tests) ------------------
    QStringList Argumentos; // the command line without the program
    QString PastaPrograma; // the updater's folder; its executable's when empty
    QUrl EnderecoBase; // the installer server's base address
    QString ArquivoCA; // extra CA file for https; empty for the system's
    int EsperaEncerramentoMs = 5000; // how long the main program is given to end
    qint64 TamanhoMaximo = qint64(256) * 1024 * 1024; // largest download accepted
    bool ExigeResumo = false; // refuse a download the server publishes no SHA-256 for
    // Every message of the updater; the default is an information box
    // captioned "Informação".
    std::function<void(const QString&)> MsgInformacao;

    // --- state, read when the window is shown ------------------------------
    QString sExeCliente, sVersao, sArquivo;
    QStringList sRepositorio;

    QLabel* lblStatus = nullptr;
    QProgressBar* gaugeStatus = nullptr;

    // The update; runs once, when the window is first shown.
    void Atualizar();
    // True when the new executable was swapped in and started.
    bool Atualizado() const { return m_atualizado; }

signals:
    // The update ended, one way or another; the program ends.
    void terminou();

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool BaixarArquivo();
    void mostraStatus(const QString& texto);
    void mostra(const QString& texto);
    void copiaRepositorios();
    void restauraBackup();
    QString caminho(const QString& nome) const;

    bool m_lido = false;
    bool m_executado = false;
    bool m_atualizado = false;
    QString m_erroArgumentos;
    QString m_pasta; // program folder with its trailing separator
};

} // namespace qv::updater
