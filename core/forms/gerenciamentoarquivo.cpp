/*
 * Asks what to do with a file that already exists at the destination, and shows the progress of a
 * transfer on a second page. A choice goes through escolhe, which records it and accepts the
 * dialog. For a transfer, MostraProgresso comes first, then Progresso is called repeatedly and its
 * false result tells the caller to stop. Cancelling interrupts nothing by itself: it sets a flag
 * that Progresso returns.
 */
#include "core/forms/gerenciamentoarquivo.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

TfrmGerenciamentoArquivo::TfrmGerenciamentoArquivo(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmGerenciamentoArquivo"));
    setWindowTitle(QStringLiteral("Substituir, Ignorar ou Revisar Arquivos"));
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);
    auto* root = new QVBoxLayout(this);
    pcDados = new QStackedWidget(this);
    pcDados->setObjectName(QStringLiteral("pcDados"));
    root->addWidget(pcDados);

    // Pages and controls are created without a parent; the stack and the layouts take ownership as
    // they are added.
    tsBotao = new QWidget;
    tsBotao->setObjectName(QStringLiteral("tsBotao"));
    auto* b = new QVBoxLayout(tsBotao);
    mmDetalhe = new QPlainTextEdit;
    mmDetalhe->setObjectName(QStringLiteral("mmDetalhe"));
    mmDetalhe->setReadOnly(true);
    mmDetalhe->setFrameShape(QFrame::NoFrame);
    mmDetalhe->setMaximumHeight(60);
    b->addWidget(mmDetalhe);
    auto botao = [&](const char* nome, const QString& texto, Escolha e) {
        auto* p = new QPushButton(texto);
        p->setObjectName(QString::fromLatin1(nome));
        p->setProperty("tag", 1);
        p->setMinimumHeight(36);
        b->addWidget(p);
        // The choice is captured by value because the click comes long after this helper has
        // returned.
        connect(p, &QPushButton::clicked, this, [this, e] { escolhe(e); });
        return p;
    };
    btnSubstituir
        = botao("btnSubstituir", QStringLiteral("Substituir o arquivo no destino          "), Escolha::Substituir);
    btnIgnorar = botao("btnIgnorar", QStringLiteral("Ignorar este arquivo                    "), Escolha::Ignorar);
    btnManter = botao("btnManter", QStringLiteral("Manter os dois arquivos                 "), Escolha::Manter);
    pcDados->addWidget(tsBotao);

    tsProgresso = new QWidget;
    tsProgresso->setObjectName(QStringLiteral("tsProgresso"));
    auto* p = new QVBoxLayout(tsProgresso);
    lblStatus = new QLabel(QStringLiteral("Aguarde, processamento sendo realizado"));
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    p->addWidget(lblStatus);
    progress1 = new QProgressBar;
    progress1->setObjectName(QStringLiteral("progress1"));
    p->addWidget(progress1);
    dxActivityIndicator1 = new QProgressBar;
    dxActivityIndicator1->setObjectName(QStringLiteral("dxActivityIndicator1"));
    dxActivityIndicator1->setTextVisible(false);
    dxActivityIndicator1->setMaximumHeight(8);
    p->addWidget(dxActivityIndicator1);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"));
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    btnCancelar->setProperty("tag", 1);
    auto* linha = new QHBoxLayout;
    linha->addStretch(1);
    linha->addWidget(btnCancelar);
    p->addLayout(linha);
    connect(btnCancelar, &QPushButton::clicked, this, &TfrmGerenciamentoArquivo::Cancela);
    pcDados->addWidget(tsProgresso);
    pcDados->setCurrentWidget(tsBotao);
    resize(420, 220);
}

void TfrmGerenciamentoArquivo::MostraProgresso()
{
    m_cancelado = false;
    // -1 means nothing drawn yet, so the first Progresso call always updates the window, even when
    // the dialog is used again.
    m_ultimaAtualizacao = -1;
    btnCancelar->setEnabled(true);
    lblStatus->setText(QStringLiteral("Aguarde, processamento sendo realizado"));
    pcDados->setCurrentWidget(tsProgresso);
    // A range of 0 to 0 puts a QProgressBar in its busy state, with no percentage.
    dxActivityIndicator1->setRange(0, 0);
    progress1->setRange(0, 100);
    progress1->setValue(0);
}

bool TfrmGerenciamentoArquivo::Progresso(qint64 lidos, qint64 total)
{
    // Repainting for every piece of a fast transfer would cost more than the
    // transfer: the bar moves at most every 40 ms, and at the end.
    static QElapsedTimer relogio;
    // The clock is shared by all instances and never restarted; only the difference from this
    // window's last update matters.
    if (!relogio.isValid())
        relogio.start();
    const qint64 agora = relogio.elapsed();
    // With an unknown size (total 0) the end is never detected and the bar stays where it is.
    const bool fim = total > 0 && lidos >= total;
    // After an update at 100 ms, a call at 130 returns early and one at 140 goes through. A call
    // with nothing read yet is not skipped, and a skipped call still reports a cancel.
    if (m_ultimaAtualizacao >= 0 && agora - m_ultimaAtualizacao < 40 && !fim && lidos > 0)
        return !m_cancelado;
    m_ultimaAtualizacao = agora;
    // The bar counts kibibytes so that files above 2 GB fit its int range.
    if (total > 0) {
        // 3 GiB gives a maximum of 3145728. A 500-byte file would give 0, so at least 1 is used to
        // keep the bar out of its busy state.
        progress1->setMaximum(int(qMax<qint64>(1, total / 1024)));
        progress1->setValue(int(qMin(lidos, total) / 1024));
    }
    // Delivers the repaint and any click on Cancel while the transfer holds the interface thread.
    // Cancela may run inside this call, which is why the flag is read after it.
    QApplication::processEvents();
    return !m_cancelado;
}

void TfrmGerenciamentoArquivo::Cancela()
{
    if (pcDados->currentWidget() != tsProgresso)
        return;
    m_cancelado = true;
    // One request is enough; MostraProgresso enables the button again for the next transfer.
    btnCancelar->setEnabled(false);
    lblStatus->setText(QStringLiteral("Cancelando a transferência..."));
}

void TfrmGerenciamentoArquivo::reject()
{
    // During a transfer the window's close button cancels it; the routine that
    // runs the transfer closes the window.
    if (pcDados->currentWidget() == tsProgresso) {
        Cancela();
        return;
    }
    QDialog::reject();
}

void TfrmGerenciamentoArquivo::ParaIndicador()
{
    // A range that is no longer 0 to 0 ends the busy state, and the value 0 leaves the bar empty.
    dxActivityIndicator1->setRange(0, 1);
    dxActivityIndicator1->setValue(0);
}

void TfrmGerenciamentoArquivo::escolhe(Escolha e)
{
    // The callback is optional; when it returns false the dialog stays open and the recorded
    // choice is unchanged.
    if (AoEscolher && !AoEscolher(e))
        return;
    m_escolha = e;
    accept();
}

#include "moc_gerenciamentoarquivo.cpp"
