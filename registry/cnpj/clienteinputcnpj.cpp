/*
 * Runs a modal dialog that shows a captcha, sends the query and copies the answer into a record
 * that the caller gets as JSON. ConsultaCNPJ owns both the record and the dialog; the dialog holds
 * only a raw pointer to the record, and the global frmClienteInputCNPJ is set just while that
 * routine runs. Image and query go through the same ACBrConsultaCNPJ1 object because it keeps the
 * cookie that links them, so an image has to be fetched before a query.
 */
#include "registry/cnpj/clienteinputcnpj.h"

#include "core/util/arquivos.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "platform/ui/controls.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QScopeGuard>
#include <QVBoxLayout>

TfrmClienteInputCNPJ* frmClienteInputCNPJ = nullptr;

namespace {

// "Atualiza Captcha": a label that reacts to a click like a link.
class RotuloLink : public QLabel {
public:
    RotuloLink(const QString& texto, QWidget* parent, std::function<void()> clique)
        : QLabel(texto, parent), clique_(std::move(clique))
    {
        setCursor(Qt::PointingHandCursor);
        setStyleSheet(QStringLiteral("color: #1a4fa0; text-decoration: underline;"));
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            clique_();
    }

private:
    std::function<void()> clique_;
};

QString nome(const QString& s)
{
    // Lowercased first because the page's names come in capitals: "R DAS OLARIAS" ends up as "R
    // das Olarias".
    return NomeProprio(s.toLower());
}

} // namespace

TfrmClienteInputCNPJ::TfrmClienteInputCNPJ(QWidget* parent) : TfrmPadrao(parent)
{
    setObjectName(QStringLiteral("frmClienteInputCNPJ"));
    SetCaption(QStringLiteral("Clientes - Digite o CNPJ"));
    resize(420, 300);
    auto* lay = new QGridLayout(this);
    lay->addWidget(new QLabel(QStringLiteral("CNPJ"), this), 0, 0);
    edtCNPJ = new QLineEdit(this);
    edtCNPJ->setObjectName(QStringLiteral("edtCNPJ"));
    // The "0" positions are optional, so an incomplete CNPJ can be submitted. text() includes the
    // mask's separators, which is why ConsultaCNPJ strips them from the value it returns.
    edtCNPJ->setInputMask(QStringLiteral("00.000.000/0000-00;_"));
    edtCNPJ->setToolTip(QStringLiteral("Digite o CNPJ"));
    lay->addWidget(edtCNPJ, 0, 1);
    imgCaptcha = new QLabel(this);
    imgCaptcha->setObjectName(QStringLiteral("imgCaptcha"));
    imgCaptcha->setMinimumSize(240, 70);
    imgCaptcha->setAlignment(Qt::AlignCenter);
    imgCaptcha->setFrameShape(QFrame::StyledPanel);
    lay->addWidget(imgCaptcha, 1, 0, 1, 2);
    lblAtualizaCaptcha = new RotuloLink(
        QStringLiteral("Atualiza Captcha"), this, [this] { Protegido([this] { AtualizaCaptcha(); }); });
    lblAtualizaCaptcha->setObjectName(QStringLiteral("lblAtualizaCaptcha"));
    lay->addWidget(lblAtualizaCaptcha, 2, 1, Qt::AlignRight);
    lblCaptcha = new QLabel(QStringLiteral("Digite o captcha"), this);
    lay->addWidget(lblCaptcha, 3, 0);
    edtCaptcha = new QLineEdit(this);
    edtCaptcha->setObjectName(QStringLiteral("edtCaptcha"));
    edtCaptcha->setMaxLength(20);
    lay->addWidget(edtCaptcha, 3, 1);
    ckRemoveEspacosDuplos = new QCheckBox(QStringLiteral("Remover espaços duplos"), this);
    ckRemoveEspacosDuplos->setObjectName(QStringLiteral("ckRemoveEspacosDuplos"));
    lay->addWidget(ckRemoveEspacosDuplos, 4, 1);
    btnConsultar
        = Botao(this, "btnConsultar", QStringLiteral("Consultar"), 1, &TfrmClienteInputCNPJ::btnConsultarClick);
    btnConsultar->setIcon(imgPadrao16(1));
    lay->addWidget(btnConsultar, 5, 1, Qt::AlignRight);
}

TfrmClienteInputCNPJ::~TfrmClienteInputCNPJ() = default;

void TfrmClienteInputCNPJ::AtualizaCaptcha()
{
    // What was typed belongs to the image about to be replaced. It is cleared even if the fetch
    // below then fails.
    edtCaptcha->clear();
    try {
        QByteArray png;
        ACBrConsultaCNPJ1.Captcha(png);
        const QString arquivo = QDir(PastaTemporaria()).filePath(QStringLiteral("captch.png"));
        QFile f(arquivo);
        // A short write counts as a failure too, so a truncated image is not loaded.
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(png) != png.size())
            throw qv::sys::Error(QStringLiteral("não foi possível gravar %1").arg(arquivo));
        // Flushes the buffered bytes to disk before load() opens the same path by name.
        f.close();
        QPixmap imagem;
        if (!imagem.load(arquivo))
            throw qv::sys::Error(QStringLiteral("a imagem recebida não pôde ser lida"));
        imgCaptcha->setPixmap(imagem);
    } catch (const std::exception& e) {
        // The failure ends here, so ConsultaCNPJ still goes on to open the dialog and the user can
        // ask for another image there. The label keeps whatever image it had.
        MensagemErro(
            QStringLiteral("Ocorreu um erro ao carregar Imagem ! \r\rMotivo do Erro: ") + QString::fromUtf8(e.what()),
            QStringLiteral("Atenção"));
    }
}

void TfrmClienteInputCNPJ::Telefones(const QString& texto, TCliente& c)
{
    // The pieces are not trimmed, and value() gives an empty string past the end: "1/2/3/4" fills
    // 1, 2 and 3 and drops the 4, while a text with no slash fills only the first phone.
    const QStringList partes = texto.split(QLatin1Char('/'));
    c.Telefone = partes.value(0);
    c.Telefone2 = partes.value(1);
    c.Telefone3 = partes.value(2);
}

void TfrmClienteInputCNPJ::PreencheCliente(const TConsultaCNPJReceita& r, TCliente& c)
{
    c.RazaoSocial = nome(r.RazaoSocial);
    c.Fantasia = nome(r.Fantasia);
    c.Endereco = nome(r.Endereco);
    c.Numero = nome(r.Numero);
    c.Complemento = nome(r.Complemento);
    c.Bairro = nome(r.Bairro);
    c.Cidade = nome(r.Cidade);
    c.EndEletronico = nome(r.EndEletronico);
    c.EmpresaTipo = r.EmpresaTipo;
    c.UF = r.UF;
    c.Situacao = r.Situacao;
    c.CNAE1 = r.CNAE1;
    c.CNPJ = r.CNPJ;
    c.NaturezaJuridica = r.NaturezaJuridica;
    // "12/05/2009" becomes midnight on 12 May 2009. Text that does not fit the format gives an
    // invalid date, which ToJSon writes as null.
    c.Abertura = QDateTime(QDate::fromString(r.Abertura, QStringLiteral("dd/MM/yyyy")), QTime(0, 0));
    c.SetCEP(r.CEP);
    Telefones(r.Telefone, c);
    QStringList itens;
    for (const QString& i : r.CNAE2) {
        QString s = i;
        // The list is joined as one CSV line, so an item with a space, comma or quote is quoted
        // and its inner quotes are doubled. The items "A, B" and X become "A, B",X with the quotes
        // kept.
        if (s.contains(QLatin1Char(' ')) || s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('"')))
            s = QLatin1Char('"') + s.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
        itens << s;
    }
    c.CNAE2 = itens.join(QLatin1Char(','));
}

void TfrmClienteInputCNPJ::btnConsultarClick(QObject*)
{
    if (edtCaptcha->text().trimmed().isEmpty()) {
        MsgInformacao(QStringLiteral("É necessário digitar o captcha."));
        edtCaptcha->setFocus(Qt::OtherFocusReason);
        AtualizaCaptcha();
        return;
    }
    // False means that the page showed no registration number. Refusals and transport failures
    // raise instead and leave this method at once, with the dialog still open and the record
    // untouched.
    if (ACBrConsultaCNPJ1.Consulta(edtCNPJ->text(), edtCaptcha->text(), false)) {
        if (Cliente)
            PreencheCliente(ACBrConsultaCNPJ1, *Cliente);
        SetModalResult(qv::ui::mrOk);
        return;
    }
    AtualizaCaptcha();
}

void TfrmClienteInputCNPJ::FormKeyPress(QObject* sender, QChar& key)
{
    // Enter in the captcha box works as the button does, but only once something is typed, so a
    // stray Enter does not bring up the "captcha" message and a new image.
    if (key == QChar(13) && edtCaptcha->hasFocus() && !edtCaptcha->text().trimmed().isEmpty())
        btnConsultar->click();
    TfrmPadrao::FormKeyPress(sender, key);
}

bool ConsultaCNPJ(QString& pCNPJ, QJsonObject& pJson)
{
    TCliente cliente;
    frmClienteInputCNPJ = new TfrmClienteInputCNPJ(nullptr);
    frmClienteInputCNPJ->Cliente = &cliente;
    bool ok = false;
    {
        // The guard also runs when an exception passes through, so the global is not left pointing
        // at a deleted dialog. The typed CNPJ is read inside this block because the edit box dies
        // with the dialog.
        const auto libera = qScopeGuard([] {
            delete frmClienteInputCNPJ;
            frmClienteInputCNPJ = nullptr;
        });
        frmClienteInputCNPJ->AtualizaCaptcha();
        ok = frmClienteInputCNPJ->ShowModal() == qv::ui::mrOk;
        pCNPJ = SomenteNumeros(frmClienteInputCNPJ->edtCNPJ->text());
    }
    pJson = cliente.ToJSon();
    return ok;
}

#include "moc_clienteinputcnpj.cpp"
