/*
 * Builds the CNPJ dialog and runs its lookup. Confirming passes the digits to
 * TValidaCliente::ValidarCliente, saves the answer to CFG.CONFIG and accepts; if the lookup or the
 * save throws, the dialog is not accepted. The caller takes the number from CNPJ() after an
 * accepted result.
 */
#include "core/config/validaclientecnpj.h"

#include "core/config/configuracao.h"
#include "core/session/aplicacao.h"
#include "core/util/excecao.h"

#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

TfrmValidaClienteCNPJ::TfrmValidaClienteCNPJ(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmValidaClienteCNPJ"));
    setWindowTitle(QStringLiteral("Digite o CNPJ para validação"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(503, 283);
    // The class selector keeps the border on the dialog itself and off its child widgets.
    setStyleSheet(QStringLiteral("TfrmValidaClienteCNPJ{background:white;border:1px solid #2b579a;}"));

    auto* titulo = new QLabel(QStringLiteral("Digite seu CNPJ"), this);
    titulo->setStyleSheet(QStringLiteral("font-size:18pt;color:#2b579a;"));
    auto* texto = new QLabel(QStringLiteral("Digite o CNPJ/CPF para iniciar a configuração"), this);
    edtCNPJCPF = new QLineEdit(this);
    edtCNPJCPF->setObjectName(QStringLiteral("edtCNPJCPF"));
    edtCNPJCPF->setPlaceholderText(QStringLiteral("CNPJ/CPF"));
    edtCNPJCPF->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edtCNPJCPF));
    edtCNPJCPF->installEventFilter(this);
    btnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    btnConfirmar->setObjectName(QStringLiteral("btnConfirmar"));
    btnSair = new QPushButton(QStringLiteral("Sair"), this);
    btnSair->setObjectName(QStringLiteral("btnSair"));
    // QDialog makes its push buttons auto-default, which would let Enter press one of them.
    btnConfirmar->setAutoDefault(false);
    btnSair->setAutoDefault(false);
    indicador = new QProgressBar(this);
    indicador->setTextVisible(false);
    indicador->setFixedHeight(6);
    indicador->setRange(0, 1);
    indicador->setValue(0);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnSair);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(30, 30, 30, 0);
    l->addWidget(titulo);
    l->addWidget(texto);
    l->addSpacing(20);
    l->addWidget(edtCNPJCPF);
    l->addStretch();
    l->addLayout(botoes);
    l->addSpacing(20);
    l->addWidget(indicador);

    connect(
        btnConfirmar, &QPushButton::clicked, this, [this] { qv::core::Protegido([this] { btnConfirmarClick(); }); });
    connect(btnSair, &QPushButton::clicked, this, [this] { btnSairClick(); });
}

// Keeps digits alone, so text set by code with punctuation, such as "12.345", still gives "12345".
QString TfrmValidaClienteCNPJ::CNPJ() const
{
    QString digitos;
    for (const QChar c : edtCNPJCPF->text())
        if (c.isDigit())
            digitos += c;
    return digitos;
}

void TfrmValidaClienteCNPJ::btnConfirmarClick()
{
    // A range of 0 to 0 makes the bar show busy; the events are processed at once so that it is
    // painted before the lookup holds up this thread.
    indicador->setRange(0, 0);
    QCoreApplication::processEvents();
    // Its destructor ends the busy state on every way out, including an exception.
    struct Desliga {
        QProgressBar* p;
        ~Desliga() { p->setRange(0, 1); }
    } desliga{indicador};
    const auto resposta = TValidaCliente::ValidarCliente(CNPJ());
    if (resposta->Status()) {
        resposta->SetCNPJ(CNPJ());
        resposta->SaveToFile(QDir(qv::core::PastaExecutavel()).filePath(QStringLiteral("CFG.CONFIG")));
    }
    accept();
}

// The rejected result also makes SolicitaCNPJ return false.
void TfrmValidaClienteCNPJ::btnSairClick()
{
    Aplicacao::Terminate();
    reject();
}

bool TfrmValidaClienteCNPJ::eventFilter(QObject* o, QEvent* e)
{
    if (o == edtCNPJCPF && e->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent*>(e)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            // Enter moves on from the number to the next widget; returning true keeps the key from
            // the line edit and the dialog.
            focusNextChild();
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}
