/*
 * Splits text into event documents, holds them as items and wraps them into one batch document.
 * Files, streams and the component's events all go through LoadFromString, which appends to the
 * list. GerarXML first clears that list, so items loaded by hand do not reach the batch text;
 * IdeEmpregador and IdeTransmissor must be filled before it is called. Events are pasted in as
 * text, without being parsed for it.
 */
#include "esocial/componente/lote.h"

#include "esocial/componente/eventos.h"

#include <QFile>
#include <QIODevice>

namespace qv::esocial {

namespace {

const QString kFimDocumentoLote = QStringLiteral("</eSocial>");
const QString kDeclaracaoLote = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

QString textoDoFluxoLote(QIODevice& fluxo, const QString& origem)
{
    // A sequential device cannot tell its full size, so the early check and the rewind are for
    // random-access devices.
    if (fluxo.isSequential() ? false : fluxo.size() > kTamanhoMaximoLote)
        throw EACBreSocialException(QStringLiteral("O arquivo %1 é grande demais para um lote (mais de %2 MB).")
                                        .arg(origem)
                                        .arg(kTamanhoMaximoLote / (1024 * 1024)));
    if (!fluxo.isSequential())
        fluxo.seek(0);
    // One byte past the limit tells a full input from a longer one: 16777216 bytes pass, 16777217
    // raise the error. This also bounds what is taken from a sequential device.
    const QByteArray dados = fluxo.read(kTamanhoMaximoLote + 1);
    if (dados.size() > kTamanhoMaximoLote)
        throw EACBreSocialException(QStringLiteral("O arquivo %1 é grande demais para um lote (mais de %2 MB).")
                                        .arg(origem)
                                        .arg(kTamanhoMaximoLote / (1024 * 1024)));
    return QString::fromUtf8(dados);
}

} // namespace

QString DigitosInscricao(const QString& numero)
{
    QString d;
    // isDigit also accepts the digits of other scripts, hence the ASCII bound.
    for (QChar c : numero)
        if (c.isDigit() && c.unicode() < 128)
            d += c;
    return d;
}

void TItemLoteEventos::SetXML(const QString& texto)
{
    m_xml = texto;
    // The old reader belongs to the old text; Leitor() parses the new one on its next call.
    // References obtained from Leitor() earlier end here.
    m_leitor.reset();
}

QString TItemLoteEventos::IDEvento() const
{
    const int i = m_xml.indexOf(QLatin1String("Id="));
    if (i < 0)
        return {};
    // i + 4 steps over the name, the equals sign and the quote. With an Id of "ID" and 34 digits,
    // the 38 characters also take in the closing quote and one character more; the filter drops
    // what is not a digit and "ID" is put back in front.
    return QStringLiteral("ID") + DigitosInscricao(m_xml.mid(i + 4, 38));
}

const TLeitorEvento& TItemLoteEventos::Leitor() const
{
    // If parsing raises, m_leitor stays empty and the next call tries again.
    if (!m_leitor)
        m_leitor = std::make_unique<TLeitorEvento>(m_xml);
    return *m_leitor;
}

// The component is kept as a plain pointer and not owned: it must outlive the batch.
TLoteEventos::TLoteEventos(TACBreSocial* AACBreSocial) : m_componente(AACBreSocial)
{
    if (!m_componente)
        throw EACBreSocialException(QStringLiteral("Parâmetro AACbreSocial precisa ser do tipo TACBreSocial."));
}

TItemLoteEventos& TLoteEventos::New()
{
    // Items live behind their own pointers, so a returned reference stays valid while the list
    // grows, until Clear.
    m_itens.push_back(std::make_unique<TItemLoteEventos>());
    return *m_itens.back();
}

bool TLoteEventos::LoadFromString(const QString& texto)
{
    QString resto = texto;
    int fim = resto.indexOf(kFimDocumentoLote);
    while (fim >= 0) {
        // The cut falls after the closing tag, which is 10 characters long: found at 10, it makes
        // an item of the first 20. Text after the last closing tag makes no item.
        New().SetXML(resto.left(fim + kFimDocumentoLote.size()));
        resto = resto.mid(fim + kFimDocumentoLote.size()).trimmed();
        fim = resto.indexOf(kFimDocumentoLote);
    }
    return Count() > 0;
}

bool TLoteEventos::LoadFromFile(const QString& caminho)
{
    QFile f(caminho);
    if (!f.open(QIODevice::ReadOnly))
        throw EACBreSocialException(
            QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(caminho, f.errorString()));
    // Items already in the list keep their NomeArq; only those added by this load get the path.
    const int antes = Count();
    const bool ok = LoadFromString(textoDoFluxoLote(f, caminho));
    for (int i = antes; i < Count(); ++i)
        Items(i).NomeArq = caminho;
    return ok;
}

bool TLoteEventos::LoadFromStream(QIODevice& fluxo)
{
    return LoadFromString(textoDoFluxoLote(fluxo, QStringLiteral("do lote")));
}

void TLoteEventos::GerarXML(int grupo)
{
    Clear();
    // XMLsDosEventos, when set, takes the place of the component's own event list.
    const QStringList xmls
        = m_componente->XMLsDosEventos ? m_componente->XMLsDosEventos() : m_componente->Eventos().XMLs();
    for (const QString& xml : xmls)
        LoadFromString(xml);

    // The registration numbers as digits: a CNPJ may reach here with its mask.
    const QString nrEmpregador = DigitosInscricao(IdeEmpregador.NrInsc);
    const QString nrTransmissor = DigitosInscricao(IdeTransmissor.NrInsc);
    QString t;
    t += QStringLiteral("<eSocial xmlns=\"") + QString::fromLatin1(kNamespaceLoteEnvio) + QStringLiteral("\">");
    t += QStringLiteral("<envioLoteEventos grupo=\"") + QString::number(grupo) + QStringLiteral("\">");
    t += QStringLiteral("<ideEmpregador>");
    t += QStringLiteral("<tpInsc>") + QString::number(int(IdeEmpregador.TpInsc) + 1) + QStringLiteral("</tpInsc>");
    // An employer's CNPJ goes out as its first 8 digits, 12345678000195 as 12345678; other kinds,
    // and the transmitter's number, go out whole.
    t += QStringLiteral("<nrInsc>") + (IdeEmpregador.TpInsc == tiCNPJ ? nrEmpregador.left(8) : nrEmpregador)
        + QStringLiteral("</nrInsc>");
    t += QStringLiteral("</ideEmpregador>");
    t += QStringLiteral("<ideTransmissor>");
    t += QStringLiteral("<tpInsc>") + QString::number(int(IdeTransmissor.TpInsc) + 1) + QStringLiteral("</tpInsc>");
    t += QStringLiteral("<nrInsc>") + nrTransmissor + QStringLiteral("</nrInsc>");
    t += QStringLiteral("</ideTransmissor>");
    t += QStringLiteral("<eventos>");
    for (const auto& item : m_itens) {
        QString documento = item->XML();
        // An XML declaration may stand only at the start of a document, so this one is taken out
        // before nesting; the item keeps its own text.
        documento.remove(kDeclaracaoLote);
        t += QStringLiteral("<evento Id=\"") + item->IDEvento() + QStringLiteral("\"> ") + documento
            + QStringLiteral("</evento>");
    }
    t += QStringLiteral("</eventos>");
    t += QStringLiteral("</envioLoteEventos>");
    t += QStringLiteral("</eSocial>");
    XML = t;

    const TConfiguracoeseSocial& cfg = m_componente->Configuracoes;
    QString mensagem;
    // Validar stands first in the condition, so it runs whatever ExibirErroSchema says. XML is
    // already set and remains available after the exception.
    if (!m_componente->SSL.Validar(XML, cfg.Arquivos.GetPathSchemas(), QString::fromLatin1(kEsquemaLoteEnvio), mensagem)
        && cfg.Geral.ExibirErroSchema)
        throw EACBreSocialException(QStringLiteral("Houve erro na validação do Lote: ") + mensagem);
}

} // namespace qv::esocial
