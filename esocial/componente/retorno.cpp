/*
 * Turns the service's reply into fields: LerXml parses the text, then fills employer, transmitter,
 * status and reception data in that order. The helpers are stricter than the reader's own
 * conversions: a number, code or date that is present but unreadable raises FalhaLeituraRetorno,
 * which LerXml turns into false. Fields are written as they are read, so a bad reception date
 * still leaves the status filled in.
 */
#include "esocial/componente/retorno.h"

#include "esocial/componente/leitor.h"

namespace qv::esocial {

namespace {

// The largest reply read; the service's answers are a few kilobytes.
constexpr qint64 kTamanhoMaximoRetorno = 4LL * 1024 * 1024;
// Counted over all the "ocorrencias" groups together.
constexpr int kMaximoOcorrenciasRetorno = 10000;

// Carries no detail: it ends the reading from inside a helper and does not leave LerXml.
class FalhaLeituraRetorno { };

int inteiroDoRetorno(const QString& texto)
{
    if (texto.isEmpty())
        return 0;
    bool ok = false;
    const int v = texto.toInt(&ok);
    // A value beyond the range of int fails too. TLeitorEvento::Inteiro would give 0 for bad text,
    // which could not be told from a missing field.
    if (!ok)
        throw FalhaLeituraRetorno();
    return v;
}

void leInscricaoRetorno(const TLeitorEvento& leitor, _xmlNode* grupo, TInscricao& inscricao)
{
    if (!grupo)
        return;
    const QString tipo = leitor.Campo(grupo, QStringLiteral("tpInsc"));
    // A missing type keeps the former one, while the number below is overwritten even when
    // missing. An unknown code fails before TpInsc is touched.
    if (!tipo.isEmpty()) {
        bool ok = false;
        const tpTpInsc t = DeCodigo<tpTpInsc>(tipo, ok);
        if (!ok)
            throw FalhaLeituraRetorno();
        inscricao.TpInsc = t;
    }
    inscricao.NrInsc = leitor.Campo(grupo, QStringLiteral("nrInsc"));
}

// Empty text gives an invalid time; other text must parse. A time of 10:00:00-03:00 gives
// 10:00:00, the offset being dropped rather than converted.
QDateTime dataHoraDoRetorno(const QString& texto)
{
    if (texto.isEmpty())
        return {};
    QDateTime d = QDateTime::fromString(texto, Qt::ISODateWithMs);
    if (!d.isValid())
        d = QDateTime::fromString(texto, Qt::ISODate);
    if (!d.isValid())
        throw FalhaLeituraRetorno();
    // The time as the service wrote it, without its zone.
    return QDateTime(d.date(), d.time());
}

} // namespace

bool TRetEnvioLote::LerXml()
{
    // Checked before parsing; size() counts UTF-16 units, not bytes.
    if (XML.size() > kTamanhoMaximoRetorno)
        return false;
    try {
        const TLeitorEvento leitor(XML);
        _xmlNode* retorno = leitor.Grupo(QStringLiteral("retornoEnvioLoteEventos"));
        if (!retorno)
            return false;
        leInscricaoRetorno(leitor, leitor.Grupo(QStringLiteral("ideEmpregador")), IdeEmpregador);
        leInscricaoRetorno(leitor, leitor.Grupo(QStringLiteral("ideTransmissor")), IdeTransmissor);
        if (_xmlNode* status = leitor.Grupo(QStringLiteral("status"))) {
            Status.cdResposta = inteiroDoRetorno(leitor.Campo(status, QStringLiteral("cdResposta")));
            Status.descResposta = leitor.Campo(status, QStringLiteral("descResposta"));
            // Filhos takes direct children, so an element of the same name deeper down is not
            // taken for an occurrence group.
            const QList<_xmlNode*> grupos = leitor.Filhos(status, QStringLiteral("ocorrencias"));
            for (_xmlNode* ocorrencias : grupos)
                for (_xmlNode* o : leitor.Filhos(ocorrencias, QStringLiteral("ocorrencia"))) {
                    // Starting from an empty list, the 10001st occurrence ends the reading with
                    // false and the first 10000 stay.
                    if (Status.Ocorrencias.size() >= kMaximoOcorrenciasRetorno)
                        throw FalhaLeituraRetorno();
                    TOcorrenciaRetorno item;
                    item.Codigo = inteiroDoRetorno(leitor.Campo(o, QStringLiteral("codigo")));
                    item.Descricao = leitor.Campo(o, QStringLiteral("descricao"));
                    item.Tipo = inteiroDoRetorno(leitor.Campo(o, QStringLiteral("tipo")));
                    item.Localizacao = leitor.Campo(o, QStringLiteral("localizacao"));
                    Status.Ocorrencias.append(item);
                }
        }
        if (_xmlNode* dados = leitor.Grupo(QStringLiteral("dadosRecepcaoLote"))) {
            DadosRecLote.dhRecepcao = dataHoraDoRetorno(leitor.Campo(dados, QStringLiteral("dhRecepcao")));
            DadosRecLote.versaoAplicRecepcao = leitor.Campo(dados, QStringLiteral("versaoAplicativoRecepcao"));
            DadosRecLote.Protocolo = leitor.Campo(dados, QStringLiteral("protocoloEnvio"));
        }
        return true;
    } catch (const FalhaLeituraRetorno&) {
        return false;
    } catch (const qv::sys::Error&) {
        return false;
    }
}

} // namespace qv::esocial
