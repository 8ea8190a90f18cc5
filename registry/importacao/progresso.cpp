/*
 * Shows an import's messages and row count and carries the user's wish to stop back to it.
 * ExecutaComProgresso calls the import directly with the window's callbacks, so both share one
 * thread. The window reacts only when a progress report runs processEvents; a click handled there
 * sets cancelado_, which stays true and is read by the import through cancelado.
 */
#include "registry/importacao/progresso.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <memory>

TfrmImportacaoFuncionario::TfrmImportacaoFuncionario(QWidget* parent, const QString& titulo) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmImportacaoFuncionario"));
    setWindowTitle(titulo);
    setWindowFlag(Qt::Tool);
    resize(560, 360);
    auto* l = new QVBoxLayout(this);
    mmoLog = new QPlainTextEdit(this);
    mmoLog->setObjectName(QStringLiteral("mmoLog"));
    mmoLog->setReadOnly(true);
    mmoLog->setMaximumBlockCount(2000); // a long sheet keeps its last lines
    l->addWidget(mmoLog, 1);
    pbProgresso = new QProgressBar(this);
    pbProgresso->setObjectName(QStringLiteral("pbProgresso"));
    pbProgresso->setFormat(QStringLiteral("%v de %m"));
    l->addWidget(pbProgresso);
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    l->addWidget(btnCancelar, 0, Qt::AlignRight);
    // Disabling the button keeps the notice from being added twice.
    connect(btnCancelar, &QPushButton::clicked, this, [this] {
        cancelado_ = true;
        btnCancelar->setEnabled(false);
        mmoLog->appendPlainText(QStringLiteral("Cancelando: a importação para ao fim da linha em andamento."));
    });
    if (QScreen* s = QApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

void TfrmImportacaoFuncionario::AtualizarProgressoImportacao(const QString& mensagem, int posicao, int maximo)
{
    // The maximum goes first because QProgressBar ignores a value outside its range. Position 60
    // with maximum 50 shows 50, and a negative maximum counts as 0.
    pbProgresso->setMaximum(qMax(0, maximo));
    pbProgresso->setValue(qBound(0, posicao, qMax(0, maximo)));
    mmoLog->appendPlainText(mensagem);
    QApplication::processEvents();
}

// Both callbacks hold this window's pointer, so it must outlive the import that uses them.
qv::registry::importacao::Acompanhamento TfrmImportacaoFuncionario::Acompanhamento()
{
    qv::registry::importacao::Acompanhamento a;
    a.progresso = [this](const QString& m, int p, int max) { AtualizarProgressoImportacao(m, p, max); };
    a.cancelado = [this] { return cancelado_; };
    return a;
}

void TfrmImportacaoFuncionario::closeEvent(QCloseEvent* e)
{
    // Closing asks the import to stop; the window goes when the import returns.
    cancelado_ = true;
    e->ignore();
}

// Esc arrives here. The base method is not called, as it would hide the window while the import
// still runs.
void TfrmImportacaoFuncionario::reject()
{
    cancelado_ = true;
}

bool ExecutaComProgresso(
    const QString& titulo, const std::function<bool(const qv::registry::importacao::Acompanhamento&)>& importacao)
{
    auto janela = std::make_unique<TfrmImportacaoFuncionario>(QApplication::activeWindow(), titulo);
    janela->show();
    // Lets the window be drawn before the import takes over the thread.
    QApplication::processEvents();
    return importacao(janela->Acompanhamento());
}
