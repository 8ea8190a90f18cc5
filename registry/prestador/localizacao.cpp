// The handlers of the provider registry that reach outside the provider row: the
// postal-code lookup, the geocoding of the postal code, the map and signature
// pictures and the digital certificate (A1 file or a certificate of the user's
// store).
#include "core/catalog/ArqCadastroGeral.h"
#include "registry/prestador/prestadorcadastro.h"

#include "core/cep/consultacep.h"
#include "core/datamodules/ArqMain.h"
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
#include "registry/prestador/imagem.h"
#include "registry/profissional/comum.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>

using qv::data::TClientDataSet;
using namespace qv::registry;
namespace cadastroLocalizacao = catalogo::ArqCadastroGeral;

namespace {

const QString kSemA1 = QStringLiteral("<Carregue o arquivo do Certificado clicando no botão \"+\" ao lado>");
const QString kComA1 = QStringLiteral("<Certificado digital carregado no banco de dados>");
const QString kFiltroJpeg = QStringLiteral("Arquivos de imagem JPEG (*.jpg *.jpeg)");
constexpr qint64 kMaximoRespostaGeocodificacao = 1024 * 1024;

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

} // namespace

void TfrmProfissionalCadastro::CarregaCertificadosA3()
{
    cbxCertificadoA3->clear();
    SeriesA3.clear();
    for (const qv::cert::Certificado& c : qv::cert::CertificadosPessoais()) {
        cbxCertificadoA3->addItem(DescricaoCertificado(c.sujeito, c.emissor, c.serie));
        SeriesA3 << c.serie;
    }
    cbxCertificadoA3->setCurrentIndex(-1);
}

void TfrmProfissionalCadastro::MostraImagensCertificado()
{
    const cadastroLocalizacao::cdsProfissional ds(cdsProfissional());
    CepGeocodificado = ds.PROCEP()->AsString();
    lblCoordenadas->setText(ds.PROLOCLAT()->IsNull() ? QString()
                                                     : QStringLiteral("Lat. %1\nLng. %2")
                                                           .arg(ds.PROLOCLAT()->AsFloat(), 0, 'f', 6)
                                                           .arg(ds.PROLOCLNG()->AsFloat(), 0, 'f', 6));
    const QString tipo = ds.PROTIPOCERTIFICADO()->AsString();
    gbCertificadoA1->setEnabled(tipo == QLatin1String("A1"));
    gbCertificadoA3->setEnabled(tipo == QLatin1String("A3"));
    lblDescricaoA1->clear();
    lblCertificadoA1->setText(ds.PROCERTA1BINARIO()->IsNull() ? kSemA1 : kComA1);
    cbxCertificadoA3->setCurrentIndex(-1);
    if (tipo == QLatin1String("A3")) {
        const QString serie = ds.PROCERTA3NUMSERIE()->AsString().toUpper();
        if (!serie.isEmpty())
            cbxCertificadoA3->setCurrentIndex(int(SeriesA3.indexOf(serie)));
    }
}

void TfrmProfissionalCadastro::edtProCEPKeyPress(QChar& key)
{
    if (key != QChar(13))
        return;
    const cadastroLocalizacao::cdsProfissional ds(cdsProfissional());
    edtProCEP->Normaliza();
    const QString cep = ds.PROCEP()->AsString().trimmed();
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
    if (!EmEdicao(ds))
        ds->Edit();
    ds.PROENDERECO()->SetAsString(r->Logradouro());
    ds.PROBAIRRO()->SetAsString(r->Bairro());
    ds.PROCIDADE()->SetAsString(r->Localidade());
    ds.PROESTADO()->SetAsString(r->UF());
}

void TfrmProfissionalCadastro::edtProCEPExit()
{
    const cadastroLocalizacao::cdsProfissional ds(cdsProfissional());
    const QString cep = edtProCEP->text();
    // Only a postal code other than the one the coordinates belong to is asked for.
    if (!EmEdicao(ds) || cep.trimmed().isEmpty() || cep.trimmed() == CepGeocodificado.trimmed())
        return;
    const QString base = qEnvironmentVariable("QUILVANE_GEOCODIFICACAO_URL");
    const QString chave = qEnvironmentVariable("QUILVANE_GEOCODIFICACAO_CHAVE");
    if (base.isEmpty() || chave.isEmpty()) {
        if (!avisouGeocodificacao_)
            MsgInformacao(QStringLiteral("A localização do CEP não foi obtida: o serviço de geocodificação não está "
                                         "configurado (QUILVANE_GEOCODIFICACAO_URL e QUILVANE_GEOCODIFICACAO_CHAVE)."));
        avisouGeocodificacao_ = true;
        return;
    }
    QUrl url(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/'));
    url = url.resolved(QUrl(QStringLiteral("maps/api/geocode/json")));
    url.setQuery(QStringLiteral("key=%1&address=%2")
                     .arg(QString::fromLatin1(QUrl::toPercentEncoding(chave)),
                         QString::fromLatin1(QUrl::toPercentEncoding(cep))));
    qv::net::HttpResponse r;
    {
        qv::ui::TBusyCursor cursor;
        qv::net::HttpClient http;
        qv::net::HttpRequest req;
        req.url = url;
        req.timeoutMs = 15000;
        req.maxResponseBytes = kMaximoRespostaGeocodificacao;
        req.caBundle = qEnvironmentVariable("QUILVANE_CA_BUNDLE");
        r = http.send(req);
    }
    const QJsonDocument doc = QJsonDocument::fromJson(r.body);
    const QString status = doc.object().value(QStringLiteral("status")).toString();
    const QJsonArray resultados = doc.object().value(QStringLiteral("results")).toArray();
    // The answer's status comes first: anything but coordinates leaves the stored ones.
    if (!r.isSuccess() || !doc.isObject() || status != QLatin1String("OK") || resultados.isEmpty()) {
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
    CepGeocodificado = cep;
    lblCoordenadas->setText(QStringLiteral("Lat. %1\nLng. %2").arg(lat, 0, 'f', 6).arg(lng, 0, 'f', 6));
}

void TfrmProfissionalCadastro::btnPesquisarMapaClick()
{
    const cadastroLocalizacao::cdsProfissional ds(cdsProfissional());
    const QString arquivo = EscolheArquivo(this, QStringLiteral("Mapa de Arredores"), kFiltroJpeg);
    if (arquivo.isEmpty())
        return;
    const QByteArray dados = leArquivo(
        arquivo, kTamanhoMaximoImagem, QStringLiteral("O arquivo de imagem selecionado tem mais de 20 MB."));
    if (!EmEdicao(ds))
        ds->Edit();
    const QString mapa = QDir(PastaTemporaria()).filePath(QStringLiteral("Mapa.JPG"));
    {
        QFile f(mapa);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(dados) != dados.size())
            throw qv::sys::Error(QStringLiteral("Não foi possível gravar \"Mapa.JPG\" na pasta temporária."));
    }
    RedimensionaImagem(mapa, 480);
    ds.PROMAPALOC()->SetAsBytes(leArquivo(mapa, kTamanhoMaximoImagem, QString()));
}

void TfrmProfissionalCadastro::btnLimparMapaClick()
{
    const cadastroLocalizacao::cdsProfissional ds(cdsProfissional());
    if (!EmEdicao(ds))
        ds->Edit();
    ds.PROMAPALOC()->Clear();
}

void TfrmProfissionalCadastro::btnPesquisarAssinaturaClick()
{
    const cadastroLocalizacao::cdsProfissional ds(cdsProfissional());
    const QString arquivo = EscolheArquivo(this, QStringLiteral("Assinatura Escaneada"), kFiltroJpeg);
    if (arquivo.isEmpty())
        return;
    // Whole kilobytes, fractions dropped: 200 KB is 204,800 to 205,823 bytes.
    if (QFileInfo(arquivo).size() / 1024 > 200) {
        MensagemErro(QStringLiteral("Tamanho do Arquivo selecionado tem mais de 200kb, redimensione o arquivo para "
                                    "adequar esse caminho."),
            QStringLiteral("Atenção"));
        return;
    }
    const QByteArray dados = leArquivo(arquivo, 205823,
        QStringLiteral("Tamanho do Arquivo selecionado tem mais de 200kb, redimensione o "
                       "arquivo para adequar esse caminho."));
    if (!EmEdicao(ds))
        ds->Edit();
    ds.PROASSINATURA()->SetAsBytes(dados);
}

void TfrmProfissionalCadastro::btnLimparAssinaturaClick()
{
    const cadastroLocalizacao::cdsProfissional ds(cdsProfissional());
    if (!EmEdicao(ds))
        ds->Edit();
    ds.PROASSINATURA()->Clear();
}

void TfrmProfissionalCadastro::cbxTipoCertificadoChange()
{
    const cadastroLocalizacao::cdsProfissional ds(cdsProfissional());
    const QString tipo = cbxTipoCertificado->currentText();
    if (EmEdicao(ds) && ds.PROTIPOCERTIFICADO()->AsString() != tipo)
        ds.PROTIPOCERTIFICADO()->SetAsString(tipo);
    gbCertificadoA1->setEnabled(tipo == QLatin1String("A1"));
    gbCertificadoA3->setEnabled(tipo == QLatin1String("A3"));
}

void TfrmProfissionalCadastro::btnPesquisarA1Click()
{
    const cadastroLocalizacao::cdsProfissional ds(cdsProfissional());
    const QString arquivo
        = EscolheArquivo(this, QStringLiteral("Certificado A1"), QStringLiteral("Arquivos PFX (*.pfx)"));
    if (arquivo.isEmpty())
        return;
    const QByteArray dados = leArquivo(arquivo, qv::cert::kTamanhoMaximoCertificado,
        QStringLiteral("O arquivo selecionado não é um certificado A1 (mais de 256 KB)."));
    if (!EmEdicao(ds))
        ds->Edit();
    ds.PROCERTA1BINARIO()->SetAsBytes(dados);
    lblCertificadoA1->setText(kComA1);
    descreveA1();
}

void TfrmProfissionalCadastro::descreveA1()
{
    // The password opens the file only to describe it; it stays in the row's
    // field, which sends it to the server, and is never shown.
    const cadastroLocalizacao::cdsProfissional ds(cdsProfissional());
    const QByteArray dados = ds.PROCERTA1BINARIO()->AsBytes();
    const QString senha = edtSenhaA1->text();
    if (dados.isEmpty() || senha.isEmpty()) {
        lblDescricaoA1->clear();
        return;
    }
    try {
        const qv::cert::Certificado c = qv::cert::LePkcs12(dados, senha.toUtf8());
        lblDescricaoA1->setText(DescricaoCertificado(c.sujeito, c.emissor, c.serie));
    } catch (const qv::cert::CertificadoError& e) {
        lblDescricaoA1->setText(e.message());
    }
}

void TfrmProfissionalCadastro::cbxCertificadoA3Change(int index)
{
    if (index < 0 || index >= SeriesA3.size())
        return;
    const cadastroLocalizacao::cdsProfissional ds(cdsProfissional());
    if (!EmEdicao(ds))
        ds->Edit();
    ds.PROCERTA3NUMSERIE()->SetAsString(SeriesA3.at(index));
}
