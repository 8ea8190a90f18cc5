/*
 * Replaces the main program with a downloaded version and starts it, showing progress in a small
 * frameless window. Showing the window reads the arguments and queues Atualizar(), which runs
 * once: it checks the input, ends the running program, takes a lock, calls BaixarArquivo(), fills
 * the extra folders, renames the new file into place and launches it. The work runs in the
 * window's own thread, which is why events are pumped by hand between steps. Arguments, base
 * address and the other settings must be in place before the window is first shown. terminou is
 * emitted once the run has closed the window.
 */
#include "updater/atualizador.h"

#include "platform/net/http.h"
#include "platform/sys/desktop/desktop.h"
#include "platform/sys/error.h"
#include "platform/sys/processes.h"
#include "updater/linhacomando.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLinearGradient>
#include <QLockFile>
#include <QMessageBox>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QTimer>

#include <climits>
#include <filesystem>
#include <optional>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace qv::updater {

namespace {

// The \r characters are line breaks; the message box set up in the constructor turns them into \n.
const QString kErroDownload
    = QStringLiteral("Ocorreu um erro inesperado ao download da versão atualizada. Verifique! \r\r");
const QString kErroAtualizacao = QStringLiteral("Erro durante a Atualização da versão\r");
const QString kDownloadEmAndamento
    = QStringLiteral("Já existe um download da atualização em andamento. Aguarde alguns instantes e tente novamente");

// Window width, height and the height of the progress panel: the picture gets 311 - 27 = 284 rows,
// and the status label starts at row 271, just above the panel.
constexpr int kLargura = 498;
constexpr int kAltura = 311;
constexpr int kPainel = 27;

// Windows takes wide characters, so names outside the local code page survive; elsewhere the path
// is the bytes QFile itself would use.
std::filesystem::path caminhoSistema(const QString& arquivo)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(arquivo.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(arquivo).toStdString());
#endif
}

// Puts `origem` in the place of `destino` in one step (an existing `destino` is
// replaced, never left missing). False with the system's text when it failed.
bool substitui(const QString& origem, const QString& destino, QString* erro)
{
    std::error_code ec;
    // A rename does not copy between file systems, so the callers keep both names in the program
    // folder.
    std::filesystem::rename(caminhoSistema(origem), caminhoSistema(destino), ec);
    if (ec && erro)
        *erro = QString::fromLocal8Bit(ec.message().c_str());
    return !ec;
}

// Writes the data of `origem` into a new file `destino`; never replaces an
// existing one. A failed copy leaves nothing behind.
bool copiaSemSobrescrever(const QString& origem, const QString& destino)
{
    QFile de(origem);
    if (!de.open(QIODevice::ReadOnly))
        return false;
    QFile para(destino);
    // NewOnly makes the open fail on an existing file. This return comes before the clean-up
    // below, so a file that was already there is not removed.
    if (!para.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    bool ok = true;
    while (ok && !de.atEnd()) {
        // Reads blocks of 1 MiB; a 2.5 MiB file takes three. An empty block before the end means a
        // read error and ends the loop as a failure instead of spinning.
        const QByteArray bloco = de.read(1 << 20);
        ok = !bloco.isEmpty() && para.write(bloco) == bloco.size();
    }
    ok = ok && para.flush();
    para.close();
    if (!ok) {
        para.remove();
        return false;
    }
    // Carries the execute permission over to the copy; a failure here does not fail the copy.
    para.setPermissions(de.permissions());
    return true;
}

QString emPasta(const QString& pasta, const QString& arquivo)
{
    if (pasta.endsWith(QLatin1Char('/')) || pasta.endsWith(QLatin1Char('\\')))
        return pasta + arquivo;
    return pasta + QLatin1Char('/') + arquivo;
}

qv::net::Headers cabecalhos()
{
    return {{"Content-Type", "application/x-www-form-urlencoded"},
        {"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
        {"User-Agent", "Mozilla/3.0 (compatible; Indy Library)"}};
}

// User name and password are left out of the address, since this text is shown on screen.
QString statusHttp(const qv::net::HttpResponse& r, const QUrl& url)
{
    return QStringLiteral("O servidor de instalação respondeu HTTP %1 para %2.")
        .arg(r.status)
        .arg(url.toDisplayString(QUrl::RemoveUserInfo));
}

} // namespace

TfrmAtualizador::TfrmAtualizador(QWidget* parent) : QFrame(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAtualizador"));
    setWindowTitle(QStringLiteral("Atualizador"));
    // The children are placed at absolute coordinates, so the size must not change.
    setFixedSize(kLargura, kAltura);
    setAutoFillBackground(true);
    QPalette branco = palette();
    branco.setColor(QPalette::Window, Qt::white);
    setPalette(branco);

    auto* painel = new QWidget(this);
    painel->setGeometry(0, kAltura - kPainel, kLargura, kPainel);
    gaugeStatus = new QProgressBar(painel);
    gaugeStatus->setObjectName(QStringLiteral("gaugeStatus"));
    gaugeStatus->setGeometry(0, 0, kLargura, kPainel);
    gaugeStatus->setRange(0, 100);
    gaugeStatus->setValue(0);
    gaugeStatus->setAlignment(Qt::AlignCenter);
    gaugeStatus->setStyleSheet(QStringLiteral("QProgressBar { border: none; background: white; color: black; }"
                                              "QProgressBar::chunk { background-color: rgb(58, 110, 165); }"));

    lblStatus = new QLabel(this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(0, kAltura - kPainel - 13, 382, 13);
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPointSize(8);
    fonte.setBold(true);
    lblStatus->setFont(fonte);
    lblStatus->setStyleSheet(QStringLiteral("QLabel { color: silver; background: transparent; }"));

    // Held in a member so that the way messages are shown can be replaced. The box is modal: the
    // update waits until it is closed.
    MsgInformacao = [this](const QString& texto) {
        QString t = texto;
        // The pair goes first; otherwise "a\r\nb" would become two line breaks instead of one.
        t.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QMessageBox box(QMessageBox::Information, QStringLiteral("Informação"), t, QMessageBox::Ok, this);
        if (QAbstractButton* ok = box.button(QMessageBox::Ok))
            ok->setText(QStringLiteral("OK"));
        box.exec();
    };
}

TfrmAtualizador::~TfrmAtualizador() = default;

// Plain concatenation: it relies on showEvent() having set m_pasta with a separator at its end.
QString TfrmAtualizador::caminho(const QString& nome) const
{
    return m_pasta + nome;
}

void TfrmAtualizador::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // Arguments are read at the first showing only; hiding and showing the window again changes
    // nothing.
    if (!m_lido) {
        m_lido = true;
        if (const QScreen* tela = screen()) {
            const QRect area = tela->availableGeometry();
            move(area.center() - rect().center());
        }
        // value() gives an empty string for a missing argument, which is left to the checks in
        // Atualizar().
        sExeCliente = Argumentos.value(0);
        sVersao = Argumentos.value(1);
        QString pasta = PastaPrograma.isEmpty() ? QCoreApplication::applicationDirPath() : PastaPrograma;
        if (!pasta.endsWith(QLatin1Char('/')) && !pasta.endsWith(QLatin1Char('\\')))
            pasta += QLatin1Char('/');
        m_pasta = pasta;
        try {
            sRepositorio = leRepositorios(Argumentos.value(2));
        } catch (const qv::sys::Error& e) {
            // Kept rather than shown here, so that Atualizar() reports it like any other invalid
            // input and ends the run in the normal way.
            m_erroArgumentos = e.message();
        }
        QCoreApplication::processEvents();
    }
    // The zero timer lets showing finish before the long work begins. Two showings can queue two
    // calls; m_executado makes the second return at once.
    if (!m_executado)
        QTimer::singleShot(0, this, &TfrmAtualizador::Atualizar);
}

void TfrmAtualizador::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    // The background picture over the area above the bottom panel.
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect area(0, 0, kLargura, kAltura - kPainel);
    QLinearGradient fundo(area.topLeft(), area.bottomRight());
    fundo.setColorAt(0.0, QColor(31, 63, 104));
    fundo.setColorAt(1.0, QColor(58, 110, 165));
    p.fillRect(area, fundo);
    p.setPen(QColor(255, 255, 255, 40));
    // Six faint circles around (438, 40), with radii from 40 to 180 in steps of 28.
    for (int i = 0; i < 6; ++i)
        p.drawEllipse(QPoint(kLargura - 60, 40), 40 + i * 28, 40 + i * 28);
    p.setPen(Qt::white);
    QFont titulo(QStringLiteral("Tahoma"));
    titulo.setPixelSize(40);
    titulo.setBold(true);
    p.setFont(titulo);
    p.drawText(QRect(28, 70, kLargura - 56, 56), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quilvane"));
    QFont subtitulo(QStringLiteral("Tahoma"));
    subtitulo.setPixelSize(15);
    p.setFont(subtitulo);
    p.drawText(
        QRect(30, 128, kLargura - 60, 24), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Atualização do sistema"));
}

void TfrmAtualizador::mostraStatus(const QString& texto)
{
    lblStatus->setText(texto);
    // Paints at once, because the step that follows may keep this thread from returning to the
    // event loop.
    repaint();
    QCoreApplication::processEvents();
}

void TfrmAtualizador::mostra(const QString& texto)
{
    // With the handler cleared, messages are skipped and the update carries on.
    if (MsgInformacao)
        MsgInformacao(texto);
}

// Copies the backup to a temporary file and renames that over the executable, so a copy that
// breaks off never leaves half a program in place. The backup itself stays. Without a backup
// nothing happens.
void TfrmAtualizador::restauraBackup()
{
    const QString backup = caminho(sExeCliente + QStringLiteral("_old"));
    const QString executavel = caminho(sExeCliente);
    if (!QFileInfo::exists(backup))
        return;
    const QString temporario = caminho(sExeCliente + QStringLiteral(".restaura"));
    // A leftover from an earlier run would make the copy below refuse to write.
    QFile::remove(temporario);
    if (copiaSemSobrescrever(backup, temporario) && !substitui(temporario, executavel, nullptr))
        QFile::remove(temporario);
}

void TfrmAtualizador::Atualizar()
{
    if (m_executado)
        return;
    // Set before any events are pumped, since a second queued call could be delivered from inside
    // this one.
    m_executado = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lives as long as the method; it stays empty on the paths that end before the lock step,
    // which encerra allows for.
    std::optional<QLockFile> trava;
    const QString pastaExibida = QDir::toNativeSeparators(m_pasta);

    // The common way out: every return after the flag is set comes through here. The lock is
    // released before terminou, so whoever reacts to the signal finds it free.
    auto encerra = [this, &trava] {
        if (trava && trava->isLocked())
            trava->unlock();
        QApplication::restoreOverrideCursor();
        close();
        emit terminou();
    };

    // 1. What to fetch, and from where; nothing is touched when it is not sound.
    mostraStatus(QStringLiteral("Efetuando Download da Versão ") + sVersao);
    QString invalido;
    if (!m_erroArgumentos.isEmpty())
        invalido = m_erroArgumentos;
    else if (!nomeExecutavelValido(sExeCliente))
        invalido = QStringLiteral("Nome do executável inválido: \"%1\".").arg(sExeCliente);
    else if (!versaoValida(sVersao))
        invalido = QStringLiteral("Versão inválida: \"%1\".").arg(sVersao);
    else if (EnderecoBase.isEmpty())
        invalido
            = QStringLiteral("O endereço do servidor de instalação não está configurado (QUILVANE_URL_INSTALADOR).");
    else if (!EnderecoBase.isValid() || EnderecoBase.host().isEmpty()
        || (EnderecoBase.scheme() != QLatin1String("http") && EnderecoBase.scheme() != QLatin1String("https")))
        invalido = QStringLiteral("Endereço do servidor de instalação inválido: \"%1\" (use http ou https).")
                       .arg(EnderecoBase.toDisplayString(QUrl::RemoveUserInfo));
    if (!invalido.isEmpty()) {
        mostra(kErroDownload + invalido);
        encerra();
        return;
    }

    const QString executavel = caminho(sExeCliente);
    // For "app.exe" this is "app.exe_old", in the same folder.
    const QString backup = caminho(sExeCliente + QStringLiteral("_old"));
    sArquivo = trocaExtensao(sExeCliente, QStringLiteral(".ex_"));
    const QString download = caminho(sArquivo);
    try {
        // 2. What is left of the main program ends, found by its file.
        const QList<qint64> restantes = qv::sys::endProcessesRunning(executavel, EsperaEncerramentoMs);
        // Thrown before the download begins, so the installed program is left as it was.
        if (!restantes.isEmpty())
            throw qv::sys::Error(
                QStringLiteral("O programa %1 ainda está em execução e não pôde ser encerrado.").arg(sExeCliente));

        // 4. One update at a time: the lock is held while the download exists.
        trava.emplace(download + QStringLiteral(".lck"));
        trava->setStaleLockTime(0); // a long download is not a dead one
        // Does not wait. LockFailedError means another holder has the lock; other errors are
        // reported as a folder that cannot be written.
        if (!trava->tryLock(0)) {
            if (trava->error() == QLockFile::LockFailedError) {
                mostra(kDownloadEmAndamento);
                encerra();
                return;
            }
            throw qv::sys::Error(QStringLiteral("Não foi possível gravar na pasta \"%1\".").arg(pastaExibida));
        }
        // With the lock held, a file found here is a leftover from an earlier run; if it cannot be
        // deleted it is treated as still in use.
        if (QFileInfo::exists(download) && !QFile::remove(download)) {
            mostra(kDownloadEmAndamento);
            encerra();
            return;
        }

        // 5. Only one backup exists.
        if (QFileInfo::exists(backup) && !QFile::remove(backup))
            throw qv::sys::Error(QStringLiteral("Não foi possível apagar arquivo exe de backup.\r\rVá até a pasta \"")
                + pastaExibida + QStringLiteral("\" e apague o arquivo ") + sExeCliente + QStringLiteral("_old"));

        // 6. The download; the old executable stays in place whatever happens.
        if (!BaixarArquivo()) {
            // BaixarArquivo() has already shown its message when it returns false, so only the
            // clean-up is left.
            QFile::remove(download);
            encerra();
            return;
        }

        // 7.-8. The new executable, runnable as the old one was, into the extra folders.
        mostraStatus(QStringLiteral("Preparando arquivo para execução..."));
        // At this point the backup is the copy of the old executable that BaixarArquivo() has just
        // made. On a first installation there is none, and owner read and write are the start:
        // 0600, which becomes 0700 below on Unix.
        QFile::Permissions permissoes = QFileInfo::exists(backup)
            ? QFile::permissions(backup)
            : QFile::Permissions(QFile::ReadOwner | QFile::WriteOwner);
        permissoes |= QFile::ExeOwner | QFile::ExeUser | QFile::ReadOwner | QFile::ReadUser;
        // Done before the copies and the swap: the copies take their permissions from this file,
        // and the executable never appears without its execute bit.
        QFile::setPermissions(download, permissoes);
        // Has to come before the swap, because the rename takes the downloaded file's name away.
        copiaRepositorios();

        // 9. The swap, in one step: the executable is never missing.
        if (!substitui(download, executavel, nullptr))
            throw qv::sys::Error(QStringLiteral("Problemas para renomear o arquivo cliente"));

        // 10. The new version starts; when it cannot, the old one comes back.
        if (!qv::sys::desktop().startProgram(executavel, {}, m_pasta)) {
            // The new file already sits under the executable's name, so the backup is copied back
            // over it.
            restauraBackup();
            throw qv::sys::Error(
                QStringLiteral("Não foi possível iniciar a nova versão. A versão anterior foi restaurada."));
        }
        m_atualizado = true;
    } catch (const std::exception& e) {
        // The project's own errors carry their text as a QString; for others what() is read in the
        // local encoding.
        const auto* erro = dynamic_cast<const qv::sys::Error*>(&e);
        mostra(kErroAtualizacao + (erro ? erro->message() : QString::fromLocal8Bit(e.what())));
        // After a successful swap this finds nothing, as the file has been renamed.
        QFile::remove(download);
        if (!QFileInfo::exists(executavel))
            restauraBackup();
    }
    encerra();
}

// Fetches the published digest, then the file, checks it and makes the backup. True means that the
// file is complete and any existing executable has its "_old" copy; false means that the user has
// seen the reason and the partial file was removed.
bool TfrmAtualizador::BaixarArquivo()
{
    const QUrl endereco = enderecoDownload(EnderecoBase, sVersao);
    const QString download = caminho(sArquivo);
    try {
        qv::net::HttpClient http;

        // The digest, where the installer publishes one.
        QByteArray resumo;
        {
            qv::net::HttpRequest pedido;
            // Asked for first, so that a bad or missing digest ends the run before the large
            // transfer.
            pedido.url = QUrl(endereco.toString() + QStringLiteral(".sha256"));
            pedido.headers = cabecalhos();
            pedido.caBundle = ArquivoCA;
            pedido.maxResponseBytes = 4096;
            const qv::net::HttpResponse r = http.send(pedido);
            if (r.isSuccess()) {
                resumo = r.body.trimmed().split(' ').value(0).split('\t').value(0).toLower();
                static const QByteArray hex("0123456789abcdef");
                // SHA-256 is 32 bytes, hence 64 hex digits. An empty answer with a success status
                // fails here; left empty, resumo would read below as no digest published.
                bool valido = resumo.size() == 64;
                for (const char c : resumo)
                    valido = valido && hex.contains(c);
                if (!valido)
                    throw qv::sys::Error(
                        QStringLiteral("O resumo SHA-256 publicado pelo servidor de instalação é inválido."));
            } else if (r.status != 404) {
                // Only 404 counts as "not published"; a 500, for example, stops the update instead
                // of skipping the comparison.
                throw qv::sys::Error(statusHttp(r, pedido.url));
            } else if (ExigeResumo) {
                throw qv::sys::Error(QStringLiteral("O servidor de instalação não publica o resumo SHA-256 do arquivo "
                                                    "(%1), exigido nesta instalação.")
                                         .arg(pedido.url.toDisplayString(QUrl::RemoveUserInfo)));
            }
        }

        QFile arquivo(download);
        if (!arquivo.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw qv::sys::Error(QStringLiteral("Não foi possível criar o arquivo %1: %2")
                                     .arg(QDir::toNativeSeparators(download), arquivo.errorString()));
        qv::net::HttpRequest pedido;
        pedido.url = endereco;
        pedido.headers = cabecalhos();
        pedido.caBundle = ArquivoCA;
        pedido.timeoutMs = 60 * 60 * 1000;
        pedido.connectTimeoutMs = 15000;
        // Zero or a negative setting becomes a limit of one byte, not the absence of a limit.
        const qint64 limite = qMax<qint64>(1, TamanhoMaximo);
        pedido.maxResponseBytes = limite + 1024 * 1024; // a backstop: the progress below cuts at the bound
        // The bound holds for the size announced (refused before a byte is
        // written) and for what arrives (cut as it passes the bound).
        qint64 excesso = -1;
        // Rounds the size up and the limit down: 1 MiB plus one byte reads as 2 MB, so a file just
        // over a limit of whole megabytes is not shown as equal to it.
        auto grandeDemais = [&](qint64 tamanho) {
            return qv::sys::Error(QStringLiteral("O arquivo do servidor de instalação (%1 MB) passa do limite de %2 MB "
                                                 "desta instalação (QUILVANE_INSTALADOR_LIMITE_MB).")
                                      .arg((tamanho + 1024 * 1024 - 1) / (1024 * 1024))
                                      .arg(limite / (1024 * 1024)));
        };
        qv::net::HttpResponse r;
        try {
            r = http.download(pedido, arquivo, [&](qint64 recebidos, qint64 total) {
                if (total > limite || recebidos > limite) {
                    // Remembers that the cut was made here; returning false makes the download
                    // throw, and the handler below swaps that error for the one with the sizes.
                    excesso = qMax(total, recebidos);
                    return false;
                }
                // An unknown total gives a maximum of 0, which Qt draws as a busy bar. The gauge
                // counts bytes in an int, so above 2147483647 both values are held at that number.
                gaugeStatus->setMaximum(total >= 0 ? int(qMin<qint64>(total, INT_MAX)) : 0);
                gaugeStatus->setValue(int(qMin<qint64>(recebidos, INT_MAX)));
                QCoreApplication::processEvents();
                return true;
            });
        } catch (const qv::sys::Error&) {
            if (excesso >= 0)
                throw grandeDemais(excesso);
            throw;
        }
        // flush() hands QFile's buffer to the system, and fsync() then asks for it to reach the
        // disk, so that the later rename does not put a name on contents not yet written. Both
        // need the file still open.
        bool gravado = arquivo.flush();
#ifdef Q_OS_UNIX
        gravado = gravado && ::fsync(arquivo.handle()) == 0;
#endif
        arquivo.close();
        // Checked before the write result and the size, so that a server error is reported with
        // its status.
        if (!r.isSuccess())
            throw qv::sys::Error(statusHttp(r, endereco));
        if (!gravado)
            throw qv::sys::Error(
                QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QDir::toNativeSeparators(download)));
        // An empty body with a success status would otherwise go on to replace the program.
        if (QFileInfo(download).size() == 0)
            throw qv::sys::Error(QStringLiteral("O servidor de instalação enviou um arquivo vazio."));
        if (!resumo.isEmpty()) {
            // Hashes the file read back from disk rather than the bytes as they arrived, so the
            // write is covered too.
            QFile leitura(download);
            QCryptographicHash hash(QCryptographicHash::Sha256);
            if (!leitura.open(QIODevice::ReadOnly) || !hash.addData(&leitura))
                throw qv::sys::Error(
                    QStringLiteral("Não foi possível ler o arquivo %1.").arg(QDir::toNativeSeparators(download)));
            if (hash.result().toHex() != resumo)
                throw qv::sys::Error(QStringLiteral(
                    "O arquivo recebido não confere com o resumo SHA-256 publicado pelo servidor de instalação."));
        }

        // The old executable is kept as the backup; it stays in place until the swap.
        mostraStatus(QStringLiteral("Apagando Arquivo Atual..."));
        const QString executavel = caminho(sExeCliente);
        // QFile::copy() does not overwrite, which is why Atualizar() removes the old backup
        // beforehand. With no executable yet, there is nothing to back up.
        if (QFileInfo::exists(executavel) && !QFile::copy(executavel, caminho(sExeCliente + QStringLiteral("_old")))) {
            QFile::remove(caminho(sExeCliente + QStringLiteral("_old")));
            throw qv::sys::Error(QStringLiteral("Erro ao renomear o arquivo atual\r\rVá até a pasta \"")
                + QDir::toNativeSeparators(m_pasta) + QStringLiteral("\" e apague o arquivo ") + sExeCliente
                + QStringLiteral("_old"));
        }
        return true;
    } catch (const qv::sys::Error& e) {
        // The QFile was local to the try block and is closed by now, which Windows requires before
        // a file can be deleted.
        QFile::remove(download);
        mostra(kErroDownload + e.message());
        return false;
    } catch (...) {
        // Whatever stopped the download, nothing of it stays behind.
        QFile::remove(download);
        // Passed on to the handler in Atualizar(), which shows the message for standard
        // exceptions.
        throw;
    }
}

// Best effort: a folder that does not exist is skipped silently, and a failed copy is reported
// without stopping the update. A file already present under the fixed name is not replaced and
// counts as a failed copy.
void TfrmAtualizador::copiaRepositorios()
{
    const QString download = caminho(sArquivo);
    for (const QString& pasta : sRepositorio) {
        if (!QFileInfo(pasta).isDir())
            continue;
        if (!copiaSemSobrescrever(download, emPasta(pasta, QLatin1String(kExecutavelRepositorio))))
            mostra(QStringLiteral("Não foi possível copiar o arquivo para o repositório ") + pasta);
    }
}

} // namespace qv::updater
