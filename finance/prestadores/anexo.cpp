/*
 * Asks for the due date, the report choice and the PDF files that go with one payable. Anexar runs
 * the dialog and is the way in for callers. The list holds paths only: AdicionaArquivo reads a
 * file once to prove it can be attached, and LeAnexos reads it again after the dialog is accepted.
 * Both go through leArquivo, so the same limit and messages apply at both moments. The caller's
 * variables are written only after every listed file has been read.
 */
#include "finance/prestadores/anexo.h"

#include "core/util/mensagens.h"
#include "platform/data/formatting.h"
#include "platform/sys/clock.h"
#include "platform/ui/controls.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <memory>

namespace {

const QString kAtencaoAnexo = QStringLiteral("Atenção");

// Whole megabytes, the remainder dropped: 10485760 bytes give "10", and so would a few bytes more.
// It serves the messages only; the limit itself is compared in bytes.
QString megabytes(qint64 bytes)
{
    return QString::number(bytes / (1024 * 1024));
}

// The whole file, refused (with the reason in motivo) when it is missing,
// unreadable or larger than the limit; the size is checked before anything
// is read.
bool leArquivo(const QString& caminho, QByteArray& conteudo, QString& motivo)
{
    const QFileInfo info(caminho);
    const QString nome = info.fileName();
    // A folder exists but is not a file, so it gets the same answer as a missing path.
    if (!info.exists() || !info.isFile()) {
        motivo = QStringLiteral("O arquivo \"%1\" não foi encontrado.").arg(nome);
        return false;
    }
    // A file of exactly 10485760 bytes still passes; one byte more is refused.
    if (info.size() > TfrmPrestadorPreparacaoFaturamentoAnexo::kMaxArquivoBytes) {
        motivo = QStringLiteral("O arquivo \"%1\" tem mais de %2 MB e não pode ser anexado.")
                     .arg(nome, megabytes(TfrmPrestadorPreparacaoFaturamentoAnexo::kMaxArquivoBytes));
        return false;
    }
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly)) {
        motivo = QStringLiteral("O arquivo \"%1\" não pode ser lido: %2").arg(nome, f.errorString());
        return false;
    }
    // One byte beyond the limit is requested because the file may have grown since its size was
    // checked. Such a file returns 10485761 bytes and is refused below; a read of just the limit
    // would cut it short without notice.
    conteudo = f.read(TfrmPrestadorPreparacaoFaturamentoAnexo::kMaxArquivoBytes + 1);
    if (conteudo.size() > TfrmPrestadorPreparacaoFaturamentoAnexo::kMaxArquivoBytes) {
        motivo = QStringLiteral("O arquivo \"%1\" tem mais de %2 MB e não pode ser anexado.")
                     .arg(nome, megabytes(TfrmPrestadorPreparacaoFaturamentoAnexo::kMaxArquivoBytes));
        return false;
    }
    return true;
}

} // namespace

TfrmPrestadorPreparacaoFaturamentoAnexo::TfrmPrestadorPreparacaoFaturamentoAnexo(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmPrestadorPreparacaoFaturamentoAnexo"));
    setWindowTitle(QStringLiteral("Faturamento de Prestador - Anexar arquivos"));
    resize(560, 400);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(12, 12, 12, 12);

    auto* dados = new QGridLayout;
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    QFont negrito = lblName->font();
    negrito.setBold(true);
    lblName->setFont(negrito);
    lblValor = new QLabel(this);
    lblValor->setObjectName(QStringLiteral("lblValor"));
    lblValor->setFont(negrito);
    edtVencimento = new qv::ui::TDateEdit(this);
    edtVencimento->setObjectName(QStringLiteral("edtVencimento"));
    // The dialog proposes its own date, ten days from today. Anexar does not load the caller's
    // date into the editor.
    edtVencimento->SetDate(qv::sys::Clock::today().addDays(10));
    dados->addWidget(new QLabel(QStringLiteral("Prestador"), this), 0, 0);
    dados->addWidget(lblName, 0, 1, 1, 3);
    dados->addWidget(new QLabel(QStringLiteral("Valor"), this), 1, 0);
    dados->addWidget(lblValor, 1, 1);
    dados->addWidget(new QLabel(QStringLiteral("Vencimento da Fatura"), this), 1, 2);
    dados->addWidget(edtVencimento, 1, 3);
    dados->setColumnStretch(1, 1);
    raiz->addLayout(dados);

    chkAnexaRelatorio = new qv::ui::TCheckBox(QStringLiteral("Anexar Relatório de atendimentos"), this);
    chkAnexaRelatorio->setObjectName(QStringLiteral("chkAnexaRelatorio"));
    chkAnexaRelatorio->setChecked(true);
    raiz->addWidget(chkAnexaRelatorio);

    auto* arquivos = new QHBoxLayout;
    lstArquivo = new QListWidget(this);
    lstArquivo->setObjectName(QStringLiteral("lstArquivo"));
    arquivos->addWidget(lstArquivo, 1);
    auto* lado = new QVBoxLayout;
    btnAdicionar = Botao(this, "btnAdicionar", QStringLiteral("Adicionar"), 1,
        &TfrmPrestadorPreparacaoFaturamentoAnexo::btnAdicionarClick, QColor(0x00, 0x00, 0x80));
    btnAdicionar->setIcon(imgPadrao16(0));
    btnRemover = Botao(this, "btnRemover", QStringLiteral("Remover"), 1,
        &TfrmPrestadorPreparacaoFaturamentoAnexo::btnRemoverClick, QColor(0x80, 0x00, 0x00));
    btnRemover->setIcon(imgPadrao16(3));
    lado->addWidget(btnAdicionar);
    lado->addWidget(btnRemover);
    lado->addStretch();
    arquivos->addLayout(lado);
    raiz->addWidget(new QLabel(QStringLiteral("Arquivos PDF a anexar"), this));
    raiz->addLayout(arquivos, 1);

    auto* botoes = new QHBoxLayout;
    btnGravar = Botao(this, "btnGravar", QStringLiteral("Gravar"), 1,
        &TfrmPrestadorPreparacaoFaturamentoAnexo::btnGravarClick, QColor(0x00, 0x60, 0x00));
    btnGravar->setIcon(imgPadrao16(4));
    btnCancelar = Botao(this, "btnCancelar", QStringLiteral("Cancelar"), 1,
        &TfrmPrestadorPreparacaoFaturamentoAnexo::btnCancelarClick, QColor(0x80, 0x00, 0x00));
    btnCancelar->setIcon(imgPadrao16(5));
    botoes->addStretch();
    botoes->addWidget(btnGravar);
    botoes->addWidget(btnCancelar);
    raiz->addLayout(botoes);
}

// Gives an empty string when the user cancels, which btnAdicionarClick takes as nothing to add.
// Qt's own dialog is used instead of the system's, so it is an ordinary widget that can be found
// by its object name.
QString TfrmPrestadorPreparacaoFaturamentoAnexo::PerguntaArquivo(QWidget* dono)
{
    QFileDialog dlg(dono, QStringLiteral("Anexar arquivo"));
    dlg.setObjectName(QStringLiteral("dlgAbrirAnexo"));
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    dlg.setNameFilter(QStringLiteral("Arquivos PDF (*.pdf)"));
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().constFirst();
}

bool TfrmPrestadorPreparacaoFaturamentoAnexo::AdicionaArquivo(const QString& caminho)
{
    // The content is read only to find out whether the file is acceptable, then dropped. What gets
    // attached is the file as it stands when LeAnexos runs. Repeated paths are not filtered: a
    // file added twice is attached twice.
    QByteArray conteudo;
    QString motivo;
    if (!leArquivo(caminho, conteudo, motivo)) {
        MensagemErro(motivo, kAtencaoAnexo);
        return false;
    }
    lstArquivo->addItem(caminho);
    return true;
}

void TfrmPrestadorPreparacaoFaturamentoAnexo::btnAdicionarClick()
{
    const QString caminho = PerguntaArquivo(this);
    if (!caminho.isEmpty())
        AdicionaArquivo(caminho);
}

void TfrmPrestadorPreparacaoFaturamentoAnexo::btnRemoverClick()
{
    // A list can have a current row that is not selected, so both are checked before removing.
    // takeItem hands the item over to the caller, which must delete it.
    const int linha = lstArquivo->currentRow();
    if (linha >= 0 && lstArquivo->currentItem() && lstArquivo->currentItem()->isSelected())
        delete lstArquivo->takeItem(linha);
}

void TfrmPrestadorPreparacaoFaturamentoAnexo::btnGravarClick()
{
    const QDate vencimento = edtVencimento->Date();
    // 30 December 1899 is day zero of Delphi's date type; here it counts as no date, although
    // QDate considers it valid. Returning without accept keeps the dialog open.
    if (!vencimento.isValid() || vencimento == QDate(1899, 12, 30)) {
        MensagemErro(QStringLiteral("Data de Vencimento inválida"), kAtencaoAnexo);
        return;
    }
    accept();
}

bool TfrmPrestadorPreparacaoFaturamentoAnexo::LeAnexos(qv::finance::TFaturamentoExporta::Anexos& anexos) const
{
    // Files are gathered in a local list first. If the third of three fails, the two already read
    // are discarded with it and the caller's list is untouched.
    qv::finance::TFaturamentoExporta::Anexos lidos;
    for (int i = 0; i < lstArquivo->count(); ++i) {
        const QString caminho = lstArquivo->item(i)->text();
        QByteArray conteudo;
        QString motivo;
        if (!leArquivo(caminho, conteudo, motivo)) {
            MensagemErro(motivo, kAtencaoAnexo);
            return false;
        }
        auto a = std::make_unique<qv::finance::TFaturaAnexo>();
        // The attachment carries the bare file name, without the folder it came from.
        a->SetFileName(QFileInfo(caminho).fileName());
        a->SetConteudo(conteudo);
        lidos.push_back(std::move(a));
    }
    for (auto& a : lidos)
        anexos.push_back(std::move(a));
    return true;
}

bool TfrmPrestadorPreparacaoFaturamentoAnexo::Anexar(const QString& pProNome, double pProValor, QDateTime& pVencimento,
    bool& pAnexarRelatorio, qv::finance::TFaturamentoExporta::Anexos& pAnexo)
{
    // The dialog object outlives each exec, so a second round shows the same list, date and report
    // choice the user left.
    auto dlg = std::make_unique<TfrmPrestadorPreparacaoFaturamentoAnexo>();
    dlg->lblName->setText(pProNome);
    dlg->lblValor->setText(qv::data::FormatFloat(QStringLiteral("R$ ###,###,##0.00"), pProValor));
    // A file that went away between "Adicionar" and "Gravar" keeps the dialog
    // open with the list as it is.
    while (dlg->exec() == QDialog::Accepted) {
        // The list starts empty on each round, so a failed attempt leaves nothing behind that the
        // next one could attach twice.
        qv::finance::TFaturamentoExporta::Anexos lidos;
        if (!dlg->LeAnexos(lidos))
            continue;
        // From here nothing can send the user back to the dialog, so the caller's variables may
        // change. The chosen day is stored at midnight, and the files go after whatever pAnexo
        // already holds.
        pAnexarRelatorio = dlg->chkAnexaRelatorio->isChecked();
        pVencimento = QDateTime(dlg->edtVencimento->Date(), QTime(0, 0));
        for (auto& a : lidos)
            pAnexo.push_back(std::move(a));
        return true;
    }
    return false;
}
