// The handlers of the provider registry that reach outside the provider row: the
// postal-code lookup, the geocoding of the postal code, the map and signature
// pictures and the digital certificate (A1 file or a certificate of the user's
// store).
#include "registry/prestador/localizacao.h"
#include "core/catalog/ArqCadastroGeral.h"

#include "core/cep/consultacep.h"
#include "core/datamodules/ArqMain.h"
#include "core/forms/padrao.h"
#include "core/remote/proxies/TsmPrincipalClient.h"
#include "core/util/arquivos.h"
#include "core/util/mensagens.h"
#include "core/util/texto.h"
#include "platform/cert/certificados.h"
#include "platform/data/dataset.h"
#include "platform/net/http.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxcontrols.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/lightbox.h"
#include "registry/prestador/contexto.h"
#include "registry/prestador/imagem.h"
#include "registry/profissional/comum.h"

#include <QBoxLayout>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>

using qv::data::TClientDataSet;
using namespace qv::ui;
using namespace qv::registry;
namespace cadastroLocalizacao = catalogo::ArqCadastroGeral;

namespace {

const QString kSemA1 = QStringLiteral("<Carregue o arquivo do Certificado clicando no botão \"+\" ao lado>");
const QString kComA1 = QStringLiteral("<Certificado digital carregado no banco de dados>");
const QString kFiltroJpeg = QStringLiteral("Arquivos de imagem JPEG (*.jpg *.jpeg)");
constexpr qint64 kMaximoRespostaGeocodificacao = 1024 * 1024;

// Reads a whole file or raises qv::sys::Error: with a message naming the file when it cannot be
// opened, with `excedido` when it is larger than `maximo`. A file of exactly `maximo` bytes
// passes. The callers rely on the exception to stop before the row's field is touched.
QByteArray leArquivo(const QString& caminho, qint64 maximo, const QString& excedido)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw qv::sys::Error(
            QStringLiteral("Não foi possível ler o arquivo \"%1\".").arg(QFileInfo(caminho).fileName()));
    if (f.size() > maximo)
        throw qv::sys::Error(excedido);
    return f.read(maximo);
}

// A button of the tab whose click runs `handler` (guarded).
template <class H>
TcxButton* botaoLocalizacao(
    TPrestadorLocalizacao* dono, QWidget* pai, const char* nome, const QString& texto, H handler)
{
    TcxButton* b = TfrmPadrao::BotaoPadrao(pai, nome, texto, 1, {}, false);
    TfrmPadrao::LigaBotao(TfrmPadrao::ComoBotao(b), dono, handler);
    return b;
}

} // namespace

// The object belongs to the form's owner, which deletes it through Qt's parent link. The
// postal-code box comes from the caller; the other controls are created here on the two pages. The
// row's values are not all shown yet: that takes CarregaCertificadosA3 and then
// MostraImagensCertificado, in this order, as the second looks the A3 serial up in the list filled
// by the first.
TPrestadorLocalizacao::TPrestadorLocalizacao(
    TContextoPrestador* form, QWidget* paginaDados, QWidget* tsAssinatura, qv::ui::TDBEdit* cep)
    : QObject(form->Dono()), edtProCEP(cep), form_(form)
{
    setObjectName(QStringLiteral("localizacao"));
    montaMapa(paginaDados);
    montaAssinatura(tsAssinatura);
    edtProCEP->installEventFilter(this);
}

TClientDataSet* TPrestadorLocalizacao::cdsProfissional() const
{
    return form_->Dados()->DataSet();
}

// Watches the postal-code and password boxes without consuming anything: the events still reach
// the boxes. Qt does not support exceptions leaving an event handler, so the work runs inside
// Protegido. Losing the focus while the form is hidden starts no lookup.
bool TPrestadorLocalizacao::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusOut && form_->Dono()->isVisible()) {
        if (o == edtProCEP)
            TfrmPadrao::Protegido([this] { edtProCEPExit(); });
        else if (o == edtSenhaA1)
            TfrmPadrao::Protegido([this] { descreveA1(); });
    } else if (e->type() == QEvent::KeyPress && o == edtProCEP) {
        // Both Enter keys are handed on as character 13, the one edtProCEPKeyPress answers to.
        // This fills in the address; the coordinates wait until the box loses the focus.
        auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            QChar key(13);
            TfrmPadrao::Protegido([&] { edtProCEPKeyPress(key); });
        }
    }
    return QObject::eventFilter(o, e);
}

void TPrestadorLocalizacao::montaMapa(QWidget* pagina)
{
    // The map of the surroundings and the coordinates found for the postal code.
    gbMapa = new QGroupBox(QStringLiteral("Mapa de Arredores:"), pagina);
    gbMapa->setObjectName(QStringLiteral("gbMapa"));
    auto* lmapa = new QHBoxLayout(gbMapa);
    imgMapa = new TDBImage(gbMapa);
    imgMapa->setObjectName(QStringLiteral("imgMapa"));
    imgMapa->SetDataSource(form_->Dados());
    imgMapa->SetDataField(cadastroLocalizacao::cdsProfissional::Campo::PROMAPALOC);
    imgMapa->setMinimumSize(240, 150);
    lmapa->addWidget(imgMapa, 1);
    auto* bm = new QVBoxLayout;
    btnPesquisarMapa = botaoLocalizacao(
        this, gbMapa, "btnPesquisarMapa", QStringLiteral("Pesquisar"), &TPrestadorLocalizacao::btnPesquisarMapaClick);
    btnLimparMapa = botaoLocalizacao(
        this, gbMapa, "btnLimparMapa", QStringLiteral("Limpar"), &TPrestadorLocalizacao::btnLimparMapaClick);
    lblCoordenadas = new QLabel(gbMapa);
    lblCoordenadas->setObjectName(QStringLiteral("lblCoordenadas"));
    bm->addWidget(btnPesquisarMapa);
    bm->addWidget(btnLimparMapa);
    bm->addWidget(lblCoordenadas);
    bm->addStretch(1);
    lmapa->addLayout(bm);
    // The page needs a box layout of its own already; with another kind the group stays a child of
    // the page without a place in a layout.
    if (auto* lay = qobject_cast<QBoxLayout*>(pagina->layout()))
        lay->addWidget(gbMapa, 1);
}

void TPrestadorLocalizacao::montaAssinatura(QWidget* pagina)
{
    // The opposite of montaMapa: this page must arrive without a layout, as Qt refuses a second
    // one.
    auto* lay = new QVBoxLayout(pagina);
    auto* assinatura = new QGroupBox(QStringLiteral("Assinatura Escaneada"), pagina);
    auto* la = new QVBoxLayout(assinatura);
    auto* aviso = new QLabel(QStringLiteral("Atenção, essa assinatura é apenas para impressão, não tem valor jurídico. "
                                            "Para ter valor jurídico, é necessário configurar os certificados."),
        assinatura);
    aviso->setWordWrap(true);
    la->addWidget(aviso);
    auto* linha = new QHBoxLayout;
    imgAssinatura = new TDBImage(assinatura);
    imgAssinatura->setObjectName(QStringLiteral("imgAssinatura"));
    imgAssinatura->SetDataSource(form_->Dados());
    imgAssinatura->SetDataField(cadastroLocalizacao::cdsProfissional::Campo::PROASSINATURA);
    imgAssinatura->setMinimumSize(240, 100);
    linha->addWidget(imgAssinatura, 1);
    auto* ba = new QVBoxLayout;
    btnPesquisarAssinatura = botaoLocalizacao(this, assinatura, "btnPesquisarAssinatura", QStringLiteral("Pesquisar"),
        &TPrestadorLocalizacao::btnPesquisarAssinaturaClick);
    btnLimparAssinatura = botaoLocalizacao(this, assinatura, "btnLimparAssinatura", QStringLiteral("Limpar"),
        &TPrestadorLocalizacao::btnLimparAssinaturaClick);
    ba->addWidget(btnPesquisarAssinatura);
    ba->addWidget(btnLimparAssinatura);
    ba->addStretch(1);
    linha->addLayout(ba);
    la->addLayout(linha);
    lay->addWidget(assinatura, 1);

    auto* cert = new QGroupBox(QStringLiteral("Configuração do certificado digital"), pagina);
    auto* lc = new QVBoxLayout(cert);
    auto* tipo = new QHBoxLayout;
    tipo->addWidget(new QLabel(QStringLiteral("Tipo Certificado"), cert));
    cbxTipoCertificado = new TDBComboBox(cert);
    cbxTipoCertificado->setObjectName(QStringLiteral("cbxTipoCertificado"));
    // These two texts are what the field stores, and MostraImagensCertificado and
    // cbxTipoCertificadoChange compare with them exactly.
    cbxTipoCertificado->SetItems({QStringLiteral("A1"), QStringLiteral("A3")});
    cbxTipoCertificado->SetStyleList(true);
    cbxTipoCertificado->SetDataSource(form_->Dados());
    cbxTipoCertificado->SetDataField(cadastroLocalizacao::cdsProfissional::Campo::PROTIPOCERTIFICADO);
    cbxTipoCertificado->setMinimumWidth(80);
    tipo->addWidget(cbxTipoCertificado);
    tipo->addStretch(1);
    lc->addLayout(tipo);
    gbCertificadoA1 = new QGroupBox(QStringLiteral("Certificado A1"), cert);
    gbCertificadoA1->setObjectName(QStringLiteral("gbCertificadoA1"));
    auto* l1 = new QGridLayout(gbCertificadoA1);
    lblCertificadoA1 = new QLabel(gbCertificadoA1);
    lblCertificadoA1->setObjectName(QStringLiteral("lblCertificadoA1"));
    btnPesquisarA1 = botaoLocalizacao(
        this, gbCertificadoA1, "btnPesquisarA1", QStringLiteral("+"), &TPrestadorLocalizacao::btnPesquisarA1Click);
    btnPesquisarA1->setToolTip(QStringLiteral("Pesquisar"));
    edtSenhaA1 = new TDBEdit(gbCertificadoA1);
    edtSenhaA1->setObjectName(QStringLiteral("edtSenhaA1"));
    // Neither the tidying of edits nor the shared character case touches the password.
    qv::ui::SetTag(edtSenhaA1, 1);
    edtSenhaA1->setEchoMode(QLineEdit::Password);
    edtSenhaA1->setMaxLength(30);
    edtSenhaA1->SetDataSource(form_->Dados());
    edtSenhaA1->SetDataField(cadastroLocalizacao::cdsProfissional::Campo::PROCERTSENHA);
    // The caption takes the width; the button and the password keep theirs.
    btnPesquisarA1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    edtSenhaA1->setMaximumWidth(260);
    l1->addWidget(lblCertificadoA1, 0, 0, 1, 2);
    l1->addWidget(btnPesquisarA1, 0, 2);
    l1->addWidget(new QLabel(QStringLiteral("Senha"), gbCertificadoA1), 1, 0);
    l1->addWidget(edtSenhaA1, 1, 1, Qt::AlignLeft);
    l1->setColumnStretch(1, 1);
    lblDescricaoA1 = new QLabel(gbCertificadoA1);
    lblDescricaoA1->setObjectName(QStringLiteral("lblDescricaoA1"));
    lblDescricaoA1->setWordWrap(true);
    l1->addWidget(lblDescricaoA1, 2, 0, 1, 3);
    edtSenhaA1->installEventFilter(this);
    lc->addWidget(gbCertificadoA1);
    gbCertificadoA3 = new QGroupBox(QStringLiteral("Certificado A3"), cert);
    gbCertificadoA3->setObjectName(QStringLiteral("gbCertificadoA3"));
    auto* l3 = new QHBoxLayout(gbCertificadoA3);
    l3->addWidget(new QLabel(QStringLiteral("Certificado"), gbCertificadoA3));
    cbxCertificadoA3 = new TComboBox(gbCertificadoA3);
    cbxCertificadoA3->setObjectName(QStringLiteral("cbxCertificadoA3"));
    cbxCertificadoA3->SetStyleList(true);
    l3->addWidget(cbxCertificadoA3, 1);
    lc->addWidget(gbCertificadoA3);
    lay->addWidget(cert);
    gbCertificadoA1->setEnabled(false);
    gbCertificadoA3->setEnabled(false);
    // The user's choice only: showing the row's value must not write it back.
    connect(cbxTipoCertificado, QOverload<int>::of(&QComboBox::activated), this,
        [this] { TfrmPadrao::Protegido([this] { cbxTipoCertificadoChange(); }); });
    // The position in the box is also the position in SeriesA3, so the index alone identifies the
    // certificate. setCurrentIndex does not emit activated, which lets the loading methods change
    // the selection without changing the row.
    connect(cbxCertificadoA3, QOverload<int>::of(&QComboBox::activated), this,
        [this](int i) { TfrmPadrao::Protegido([this, i] { cbxCertificadoA3Change(i); }); });
}

// Fills the box and SeriesA3 in step: entry i of one belongs to entry i of the other, and both are
// cleared together. It ends with nothing selected, so after a reload MostraImagensCertificado has
// to run again to show the row's certificate.
void TPrestadorLocalizacao::CarregaCertificadosA3()
{
    cbxCertificadoA3->clear();
    SeriesA3.clear();
    for (const qv::cert::Certificado& c : qv::cert::CertificadosPessoais()) {
        cbxCertificadoA3->addItem(DescricaoCertificado(c.sujeito, c.emissor, c.serie));
        SeriesA3 << c.serie;
    }
    cbxCertificadoA3->setCurrentIndex(-1);
}

void TPrestadorLocalizacao::MostraImagensCertificado()
{
    const cadastroLocalizacao::cdsProfissional ds(cdsProfissional());
    // The stored coordinates are taken to belong to the stored postal code, so merely passing
    // through the box asks for nothing.
    CepGeocodificado = ds.PROCEP()->AsString();
    // A null latitude stands for no coordinates. Otherwise six decimals are shown: -23.5 appears
    // as -23.500000.
    lblCoordenadas->setText(ds.PROLOCLAT()->IsNull() ? QString()
                                                     : QStringLiteral("Lat. %1\nLng. %2")
                                                           .arg(ds.PROLOCLAT()->AsFloat(), 0, 'f', 6)
                                                           .arg(ds.PROLOCLNG()->AsFloat(), 0, 'f', 6));
    const QString tipo = ds.PROTIPOCERTIFICADO()->AsString();
    gbCertificadoA1->setEnabled(tipo == QLatin1String("A1"));
    gbCertificadoA3->setEnabled(tipo == QLatin1String("A3"));
    // The description of the previous row's file must not stay; a new one is made when the
    // password box is left or a file is loaded.
    lblDescricaoA1->clear();
    lblCertificadoA1->setText(ds.PROCERTA1BINARIO()->IsNull() ? kSemA1 : kComA1);
    cbxCertificadoA3->setCurrentIndex(-1);
    if (tipo == QLatin1String("A3")) {
        // The row's serial is put in upper case and then matched exactly. One that is not in
        // SeriesA3 gives index -1, which leaves the box without a selection and the stored serial
        // as it was.
        const QString serie = ds.PROCERTA3NUMSERIE()->AsString().toUpper();
        if (!serie.isEmpty())
            cbxCertificadoA3->setCurrentIndex(int(SeriesA3.indexOf(serie)));
    }
}

void TPrestadorLocalizacao::edtProCEPKeyPress(QChar& key)
{
    if (key != QChar(13))
        return;
    const cadastroLocalizacao::cdsProfissional ds(cdsProfissional());
    // The box is normalised before the field is read, as the length test and the lookup both use
    // the field.
    edtProCEP->Normaliza();
    const QString cep = ds.PROCEP()->AsString().trimmed();
    // Eight characters make a complete code: 01310100 goes on, while 01310-100 with its hyphen
    // counts nine and does not.
    if (cep.size() != 8)
        return;
    QString resposta;
    bool ok = false;
    {
        qv::ui::TBusyCursor cursor;
        TsmPrincipalClient proxy(dmArqMain->sqlDataSnap.DBXConnection());
        ok = proxy.ConsultarCEP(ds.PROCEP()->AsString(), resposta);
    }
    if (!ok)
        return;
    std::unique_ptr<TCEPRetorno> r = TCEPRetorno::FromJSON(resposta);
    // The edit begins after a successful answer, so a failed lookup does not put the row in edit.
    // The four address fields are then overwritten, whatever they held; the postal code itself is
    // left alone.
    if (!EmEdicao(ds))
        ds->Edit();
    ds.PROENDERECO()->SetAsString(r->Logradouro());
    ds.PROBAIRRO()->SetAsString(r->Bairro());
    ds.PROCIDADE()->SetAsString(r->Localidade());
    ds.PROESTADO()->SetAsString(r->UF());
}

void TPrestadorLocalizacao::edtProCEPExit()
{
    const cadastroLocalizacao::cdsProfissional ds(cdsProfissional());
    const QString cep = edtProCEP->text();
    // Only a postal code other than the one the coordinates belong to is asked for.
    if (!EmEdicao(ds) || cep.trimmed().isEmpty() || cep.trimmed() == CepGeocodificado.trimmed())
        return;
    // Both settings come from the environment on each call. If one is absent the user is told once
    // in the life of this object, and later exits from the box return silently.
    const QString base = qEnvironmentVariable("QUILVANE_GEOCODIFICACAO_URL");
    const QString chave = qEnvironmentVariable("QUILVANE_GEOCODIFICACAO_CHAVE");
    if (base.isEmpty() || chave.isEmpty()) {
        if (!avisouGeocodificacao_)
            MsgInformacao(QStringLiteral("A localização do CEP não foi obtida: o serviço de geocodificação não está "
                                         "configurado (QUILVANE_GEOCODIFICACAO_URL e QUILVANE_GEOCODIFICACAO_CHAVE)."));
        avisouGeocodificacao_ = true;
        return;
    }
    // The slash matters: resolving a relative path replaces whatever follows the last slash, so a
    // base path /geo would lose geo, while /geo/ becomes /geo/maps/api/geocode/json.
    QUrl url(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/'));
    url = url.resolved(QUrl(QStringLiteral("maps/api/geocode/json")));
    // Key and postal code are percent-encoded so that characters such as & or # cannot cut their
    // values short.
    url.setQuery(QStringLiteral("key=%1&address=%2")
                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(chave)),
                         QString::fromLatin1(QUrl::toPercentEncoding(cep))));
    qv::net::HttpResponse r;
    {
        qv::ui::TBusyCursor cursor;
        qv::net::HttpClient http;
        qv::net::HttpRequest req;
        req.url = url;
        // The call is made in place, so the screen waits for the answer: the timeout is 15,000 ms,
        // and the answer is limited to 1,048,576 bytes.
        req.timeoutMs = 15000;
        req.maxResponseBytes = kMaximoRespostaGeocodificacao;
        req.caBundle = qEnvironmentVariable("QUILVANE_CA_BUNDLE");
        r = http.send(req);
    }
    // A body that is not JSON gives a null document; its status and results then read as empty and
    // the test below rejects it, with no separate check here.
    const QJsonDocument doc = QJsonDocument::fromJson(r.body);
    const QString status = doc.object().value(QStringLiteral("status")).toString();
    const QJsonArray resultados = doc.object().value(QStringLiteral("results")).toArray();
    // The answer's status comes first: anything but coordinates leaves the stored ones.
    if (!r.isSuccess() || !doc.isObject() || status != QLatin1String("OK") || resultados.isEmpty()) {
        // The first failing level names the reason: an HTTP error by its number, an answer without
        // a status as invalid, otherwise the service's own status, such as ZERO_RESULTS.
        const QString motivo = !r.isSuccess() ? QStringLiteral("HTTP %1").arg(r.status)
            : status.isEmpty()                ? QStringLiteral("resposta inválida")
                                              : status;
        MsgInformacao(QStringLiteral("Não foi possível obter a localização do CEP %1 (%2). As coordenadas gravadas não "
                                     "foram alteradas.")
                          .arg(cep.trimmed(), motivo));
        return;
    }
    bool achou = false;
    double lat = 0, lng = 0;
    // A result counts when both values are really numbers; one with a text or a missing value is
    // passed over and leaves the pair found before it.
    for (const QJsonValue& v : resultados) {
        const QJsonObject loc
            = v.toObject().value(QStringLiteral("geometry")).toObject().value(QStringLiteral("location")).toObject();
        if (!loc.value(QStringLiteral("lat")).isDouble() || !loc.value(QStringLiteral("lng")).isDouble())
            continue;
        lat = loc.value(QStringLiteral("lat")).toDouble();
        lng = loc.value(QStringLiteral("lng")).toDouble();
        achou = true; // with several results the last one stays
    }
    if (!achou || lat < -90 || lat > 90 || lng < -180 || lng > 180) {
        MsgInformacao(
            QStringLiteral("Não foi possível obter a localização do CEP %1 (resposta inválida). As coordenadas "
                           "gravadas não foram alteradas.")
                .arg(cep.trimmed()));
        return;
    }
    ds.PROLOCLAT()->SetAsFloat(lat);
    ds.PROLOCLNG()->SetAsFloat(lng);
    // Noted on success alone: after a failure the code still differs, so leaving the box again
    // repeats the request.
    CepGeocodificado = cep;
    lblCoordenadas->setText(QStringLiteral("Lat. %1\nLng. %2").arg(lat, 0, 'f', 6).arg(lng, 0, 'f', 6));
}

void TPrestadorLocalizacao::btnPesquisarMapaClick()
{
    const cadastroLocalizacao::cdsProfissional ds(cdsProfissional());
    const QString arquivo = EscolheArquivo(form_->Dono(), QStringLiteral("Mapa de Arredores"), kFiltroJpeg);
    if (arquivo.isEmpty())
        return;
    // The file is read before the row enters edit, so an unreadable or too large one changes
    // nothing.
    const QByteArray dados = leArquivo(
        arquivo, kTamanhoMaximoImagem, QStringLiteral("O arquivo de imagem selecionado tem mais de 20 MB."));
    if (!EmEdicao(ds))
        ds->Edit();
    // RedimensionaImagem replaces the file it is given, so it works on a copy in the temporary
    // folder and the user's picture keeps its size. The fixed name means each choice overwrites
    // the copy before it.
    const QString mapa = QDir(PastaTemporaria()).filePath(QStringLiteral("Mapa.JPG"));
    {
        // The block closes the file before the resizing, which renames it and needs the bytes
        // completely written.
        QFile f(mapa);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dados) != dados.size())
            throw qv::sys::Error(QStringLiteral("Não foi possível gravar \"Mapa.JPG\" na pasta temporária."));
    }
    // The height follows the width: 1200 by 900 pixels become 480 by 360.
    RedimensionaImagem(mapa, 480);
    // The field is set last, so a failure in any step above leaves the stored map as it was.
    ds.PROMAPALOC()->SetAsBytes(leArquivo(mapa, kTamanhoMaximoImagem, QString()));
}

void TPrestadorLocalizacao::btnLimparMapaClick()
{
    const cadastroLocalizacao::cdsProfissional ds(cdsProfissional());
    if (!EmEdicao(ds))
        ds->Edit();
    ds.PROMAPALOC()->Clear();
}

void TPrestadorLocalizacao::btnPesquisarAssinaturaClick()
{
    const cadastroLocalizacao::cdsProfissional ds(cdsProfissional());
    const QString arquivo = EscolheArquivo(form_->Dono(), QStringLiteral("Assinatura Escaneada"), kFiltroJpeg);
    if (arquivo.isEmpty())
        return;
    // Whole kilobytes, fractions dropped: 200 KB is 204,800 to 205,823 bytes.
    if (QFileInfo(arquivo).size() / 1024 > 200) {
        MensagemErro(QStringLiteral("Tamanho do Arquivo selecionado tem mais de 200kb, redimensione o arquivo para "
                                    "adequar esse caminho."),
            QStringLiteral("Atenção"));
        return;
    }
    // The same limit in bytes: 205,823 / 1024 is 200 in whole numbers, while 205,824 gives 201 and
    // is refused above. Unlike the map, the signature is stored as it was chosen, without
    // resizing.
    const QByteArray dados = leArquivo(arquivo, 205823,
        QStringLiteral("Tamanho do Arquivo selecionado tem mais de 200kb, redimensione o "
                       "arquivo para adequar esse caminho."));
    if (!EmEdicao(ds))
        ds->Edit();
    ds.PROASSINATURA()->SetAsBytes(dados);
}

void TPrestadorLocalizacao::btnLimparAssinaturaClick()
{
    const cadastroLocalizacao::cdsProfissional ds(cdsProfissional());
    if (!EmEdicao(ds))
        ds->Edit();
    ds.PROASSINATURA()->Clear();
}

void TPrestadorLocalizacao::cbxTipoCertificadoChange()
{
    const cadastroLocalizacao::cdsProfissional ds(cdsProfissional());
    const QString tipo = cbxTipoCertificado->currentText();
    // This handler starts no edit of its own: outside an edit it just switches the groups.
    // Changing the type clears neither the A1 file nor the A3 serial, so going back finds them
    // again.
    if (EmEdicao(ds) && ds.PROTIPOCERTIFICADO()->AsString() != tipo)
        ds.PROTIPOCERTIFICADO()->SetAsString(tipo);
    gbCertificadoA1->setEnabled(tipo == QLatin1String("A1"));
    gbCertificadoA3->setEnabled(tipo == QLatin1String("A3"));
}

void TPrestadorLocalizacao::btnPesquisarA1Click()
{
    const cadastroLocalizacao::cdsProfissional ds(cdsProfissional());
    const QString arquivo
        = EscolheArquivo(form_->Dono(), QStringLiteral("Certificado A1"), QStringLiteral("Arquivos PFX (*.pfx)"));
    if (arquivo.isEmpty())
        return;
    const QByteArray dados = leArquivo(arquivo, qv::cert::kTamanhoMaximoCertificado,
        QStringLiteral("O arquivo selecionado não é um certificado A1 (mais de 256 KB)."));
    if (!EmEdicao(ds))
        ds->Edit();
    // The bytes have to be in the field before descreveA1, which reads them from there. The file
    // is accepted without being opened; a wrong password shows up in the description and does not
    // undo the choice.
    ds.PROCERTA1BINARIO()->SetAsBytes(dados);
    lblCertificadoA1->setText(kComA1);
    descreveA1();
}

void TPrestadorLocalizacao::descreveA1()
{
    // The password opens the file only to describe it; it stays in the row's
    // field, which sends it to the server, and is never shown.
    const cadastroLocalizacao::cdsProfissional ds(cdsProfissional());
    const QByteArray dados = ds.PROCERTA1BINARIO()->AsBytes();
    // Taken from the box, not the field: the event filter runs before the box handles its own loss
    // of focus.
    const QString senha = edtSenhaA1->text();
    if (dados.isEmpty() || senha.isEmpty()) {
        lblDescricaoA1->clear();
        return;
    }
    try {
        const qv::cert::Certificado c = qv::cert::LePkcs12(dados, senha.toUtf8());
        lblDescricaoA1->setText(DescricaoCertificado(c.sujeito, c.emissor, c.serie));
    } catch (const qv::cert::CertificadoError& e) {
        // A CertificadoError is an ordinary answer here: its message takes the place of the
        // description. Other exceptions go on to the caller.
        lblDescricaoA1->setText(e.message());
    }
}

void TPrestadorLocalizacao::cbxCertificadoA3Change(int index)
{
    if (index < 0 || index >= SeriesA3.size())
        return;
    const cadastroLocalizacao::cdsProfissional ds(cdsProfissional());
    if (!EmEdicao(ds))
        ds->Edit();
    // Stores the serial and not the position, as the list is rebuilt from the user's store on each
    // load and a position means nothing later.
    ds.PROCERTA3NUMSERIE()->SetAsString(SeriesA3.at(index));
}

#include "moc_localizacao.cpp"
