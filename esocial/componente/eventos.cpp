/*
 * Runs the same steps over typed lists of events and loads saved documents back into them.
 * Overloads turn each list item into its base event, so one template can walk a list of any of the
 * five types and hand the event, its type and its index to a step. Generation has to come first,
 * then signing, then validation, since each works on what the one before left in the event.
 * Loading cuts a text at its closing tags, filters and checks each piece, and only then appends an
 * item to receive it.
 */
#include "esocial/componente/eventos.h"

#include "platform/sys/clock.h"
#include "platform/sys/codepage.h"
#include "platform/xml/documento.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>

namespace qv::esocial {

namespace {

// These overloads are picked at compile time by the item's type, because each item names its event
// member differently. A new item type needs its own overload before paraCadaEventoDa accepts its
// list.
TeSocialEvento& eventoDoItem(TS1060CollectionItem& i)
{
    return i.EvtTabAmbiente;
}
TeSocialEvento& eventoDoItem(TS2210CollectionItem& i)
{
    return i.EvtCAT;
}
TeSocialEvento& eventoDoItem(TS2220CollectionItem& i)
{
    return i.evtMonit;
}
TeSocialEvento& eventoDoItem(TS2230CollectionItem& i)
{
    return i.EvtAfastTemp;
}
TeSocialEvento& eventoDoItem(TS2240CollectionItem& i)
{
    return i.EvtExpRisco;
}

// `passo`(event, type, index) for every item of the list, in item order.
template <class Item, class Passo> void paraCadaEventoDa(TeSocialCollection<Item>& lista, Passo&& passo)
{
    // The index restarts at 0 for each list. An exception from the step ends the walk, leaving the
    // earlier items processed and the later ones untouched.
    for (int i = 0; i < lista.Count(); ++i) {
        Item& item = lista.Items(i);
        passo(eventoDoItem(item), item.TipoEvento, i);
    }
}

void assinaEventoDaLista(TeSocialEvento& e, TTipoEvento tipo, int)
{
    // Assinar sets XMLAssinado for the later validation and returns the text to keep. SetXML finds
    // the signature in that text and just stores it, with no second signing.
    e.SetXML(e.Assinar(e.XML(), TipoEventoParaElemento(tipo)));
}

void validaEventoDaLista(TeSocialEvento& e, TTipoEvento tipo, int)
{
    e.Validar(TipoEventoParaEsquema(tipo));
}

// Makes the Id fit for a file name: a full 36-character identifier loses its "ID" and leaves 34
// digits.
QString digitosDoId(const QString& texto)
{
    QString d;
    for (QChar c : texto)
        if (c.isDigit() && c.unicode() < 128)
            d += c;
    return d;
}

// The folder of the event files, created when missing, with a trailing delimiter.
QString pastaDosEventos(const TACBreSocial& componente)
{
    const auto& cfg = componente.Configuracoes;
    // The folder may depend on the current date, so each container asks for it once per save and
    // uses it for all its lists.
    QString pasta = cfg.Arquivos.GetPatheSocial(cfg.Geral.IdEmpregador, qv::sys::Clock::today());
    if (pasta.isEmpty())
        pasta = QDir::currentPath();
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(pasta))
        throw EACBreSocialException(
            QStringLiteral("Não foi possível criar a pasta %1.").arg(QDir::toNativeSeparators(QDir::cleanPath(pasta))));
    // File names are appended directly, so without a delimiter "out" and "123" would merge into
    // "out123". Either kind of slash is accepted as already present.
    if (!pasta.endsWith(QLatin1Char('/')) && !pasta.endsWith(QLatin1Char('\\')))
        pasta += QLatin1Char('/');
    return pasta;
}

// Saves each event of the list as folder + Id digits + "-" + type code + "-" + index.
template <class Item> void gravaEventosDa(TeSocialCollection<Item>& lista, const QString& pasta)
{
    paraCadaEventoDa(lista, [&pasta](TeSocialEvento& e, TTipoEvento tipo, int i) {
        // The type code keeps lists apart and the index keeps items of one list apart, even when
        // their Ids are equal. SaveToFile adds the ".xml".
        e.SaveToFile(pasta + digitosDoId(e.Id) + QLatin1Char('-') + TipoEventoParaTexto(tipo) + QLatin1Char('-')
            + QString::number(i));
    });
}

// The text of a file of events: by its byte-order mark when it has one;
// otherwise UTF-8 when the bytes are UTF-8, the 8-bit code page when not.
// Line ends become CR LF.
QString textoDoArquivoDeEventos(const QByteArray& bytes)
{
    QString texto;
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decodificador(*bom);
        texto = decodificador(bytes);
        // A mark left in the text would sit before the first "<" of the first document, so it is
        // removed if the decoder kept it.
        if (texto.startsWith(QChar(0xFEFF)))
            texto.remove(0, 1);
    } else if (qv::sys::isValidUtf8(bytes)) {
        texto = QString::fromUtf8(bytes);
    } else {
        // Comes last because almost any bytes can be read as Windows-1252. The bytes C3 A7 are
        // taken as one UTF-8 letter, while E7 followed by a plain letter is not valid UTF-8 and
        // ends up here.
        texto = qv::sys::fromWindows1252(bytes);
    }
    // The order matters: pairs shrink to LF first, then lone CRs follow, and only then does each
    // LF grow to CR LF. Converting lone CRs first would turn one CR LF into two line ends.
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    texto.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    return texto;
}

} // namespace

TTabelas::TTabelas(TACBreSocial* componente) : S1060(componente), m_componente(componente)
{
}

int TTabelas::Count() const
{
    return S1060.Count();
}

void TTabelas::Clear()
{
    S1060.Clear();
}

// The events write their own documents through GerarXML; a failure reaches the caller as an
// exception.
void TTabelas::Gerar()
{
    paraCadaEventoDa(S1060, [](TeSocialEvento& e, TTipoEvento, int) { e.GerarXML(); });
}

void TTabelas::Assinar()
{
    paraCadaEventoDa(S1060, assinaEventoDaLista);
}

void TTabelas::Validar()
{
    paraCadaEventoDa(S1060, validaEventoDaLista);
}

// The folder is created even when the list is empty, since it is prepared before the walk.
void TTabelas::SaveToFiles()
{
    const QString pasta = pastaDosEventos(*m_componente);
    gravaEventosDa(S1060, pasta);
}

// All four lists share one component, which is borrowed and must outlive this container.
TNaoPeriodicos::TNaoPeriodicos(TACBreSocial* componente)
    : S2210(componente), S2220(componente), S2230(componente), S2240(componente), m_componente(componente)
{
}

int TNaoPeriodicos::Count() const
{
    return S2210.Count() + S2220.Count() + S2230.Count() + S2240.Count();
}

void TNaoPeriodicos::Clear()
{
    S2210.Clear();
    S2220.Clear();
    S2230.Clear();
    S2240.Clear();
}

// The list order here is repeated in the other steps and in TEventos::XMLs, so a new list has to
// be added to each of them, as well as to Count and Clear.
void TNaoPeriodicos::Gerar()
{
    const auto gera = [](TeSocialEvento& e, TTipoEvento, int) { e.GerarXML(); };
    paraCadaEventoDa(S2210, gera);
    paraCadaEventoDa(S2220, gera);
    paraCadaEventoDa(S2230, gera);
    paraCadaEventoDa(S2240, gera);
}

void TNaoPeriodicos::Assinar()
{
    paraCadaEventoDa(S2210, assinaEventoDaLista);
    paraCadaEventoDa(S2220, assinaEventoDaLista);
    paraCadaEventoDa(S2230, assinaEventoDaLista);
    paraCadaEventoDa(S2240, assinaEventoDaLista);
}

void TNaoPeriodicos::Validar()
{
    paraCadaEventoDa(S2210, validaEventoDaLista);
    paraCadaEventoDa(S2220, validaEventoDaLista);
    paraCadaEventoDa(S2230, validaEventoDaLista);
    paraCadaEventoDa(S2240, validaEventoDaLista);
}

// One folder serves the four lists, so a save that runs past midnight does not split them.
void TNaoPeriodicos::SaveToFiles()
{
    const QString pasta = pastaDosEventos(*m_componente);
    gravaEventosDa(S2210, pasta);
    gravaEventosDa(S2220, pasta);
    gravaEventosDa(S2230, pasta);
    gravaEventosDa(S2240, pasta);
}

TEventos::TEventos(TACBreSocial* componente) : Tabelas(componente), NaoPeriodicos(componente), m_componente(componente)
{
}

int TEventos::Count() const
{
    return Tabelas.Count() + NaoPeriodicos.Count();
}

void TEventos::Clear()
{
    Tabelas.Clear();
    NaoPeriodicos.Clear();
}

// A failure among the table events propagates at once, so the non-periodic ones are then not
// generated.
void TEventos::Gerar()
{
    Tabelas.Gerar();
    NaoPeriodicos.Gerar();
}

void TEventos::Assinar()
{
    Tabelas.Assinar();
    NaoPeriodicos.Assinar();
}

void TEventos::Validar()
{
    Tabelas.Validar();
    NaoPeriodicos.Validar();
}

// Each step finishes for all events before the next begins, so when one event cannot be generated
// none has been signed by this call.
void TEventos::GerarXMLs()
{
    Gerar();
    Assinar();
    Validar();
}

void TEventos::SaveToFiles()
{
    Tabelas.SaveToFiles();
    NaoPeriodicos.SaveToFiles();
}

// Copies the current text of each event, whatever step it has reached; call it after Assinar to
// obtain signed documents.
QStringList TEventos::XMLs()
{
    QStringList xmls;
    const auto junta = [&xmls](TeSocialEvento& e, TTipoEvento, int) { xmls << e.XML(); };
    paraCadaEventoDa(Tabelas.S1060, junta);
    paraCadaEventoDa(NaoPeriodicos.S2210, junta);
    paraCadaEventoDa(NaoPeriodicos.S2220, junta);
    paraCadaEventoDa(NaoPeriodicos.S2230, junta);
    paraCadaEventoDa(NaoPeriodicos.S2240, junta);
    return xmls;
}

bool TEventos::LoadFromFile(const QString& CaminhoArquivo, bool ArqXML, TModoCarga modo)
{
    const QString nome = QDir::toNativeSeparators(CaminhoArquivo);
    // Refused before the file is opened, so a false ArqXML raises whether or not the file exists.
    if (!ArqXML)
        throw EACBreSocialException(
            QStringLiteral("O arquivo %1 não pode ser lido: só arquivos XML de eventos são aceitos.").arg(nome));
    QFile f(CaminhoArquivo);
    if (!f.open(QIODevice::ReadOnly))
        throw EACBreSocialException(QStringLiteral("Não foi possível ler o arquivo %1: %2").arg(nome, f.errorString()));
    // Turns an oversized file away before reading anything. A file of exactly 64 MB passes, as the
    // test is strictly greater.
    if (f.size() > kMaxBytesArquivoEventos)
        throw EACBreSocialException(QStringLiteral("O arquivo %1 tem mais de %2 MB e não foi lido.")
                                        .arg(nome)
                                        .arg(kMaxBytesArquivoEventos / (1024 * 1024)));
    // Read in pieces up to the bound, so nothing larger is set aside.
    QByteArray bytes;
    // The size reported at opening may not hold, for instance when the file grows meanwhile, so
    // the bytes read are counted too. Pieces are 1 MB, and the loop stops once the total passes
    // the bound, at most one piece beyond it.
    for (QByteArray parte; !(parte = f.read(1 << 20)).isEmpty() && bytes.size() <= kMaxBytesArquivoEventos;)
        bytes += parte;
    if (bytes.size() > kMaxBytesArquivoEventos)
        throw EACBreSocialException(QStringLiteral("O arquivo %1 tem mais de %2 MB e não foi lido.")
                                        .arg(nome)
                                        .arg(kMaxBytesArquivoEventos / (1024 * 1024)));
    return LoadFromString(textoDoArquivoDeEventos(bytes), modo);
}

// Adds to what the containers already hold. Text after the last closing tag belongs to no document
// and is ignored.
bool TEventos::LoadFromString(const QString& AXMLString, TModoCarga modo)
{
    static const QString fimDocumento = QStringLiteral("</eSocial>");
    // Blanks between documents are skipped so that each piece starts at its own first character;
    // an XML declaration is only valid at the very start of a document.
    const auto pulaBrancos = [&AXMLString](qsizetype i) {
        while (i < AXMLString.size() && AXMLString.at(i).isSpace())
            ++i;
        return i;
    };
    qsizetype inicio = pulaBrancos(0);
    int documentos = 0;
    for (qsizetype fim; (fim = AXMLString.indexOf(fimDocumento, inicio)) >= 0;) {
        // Counts each piece found, including those of types that are left out. With the limit of
        // 50000, the next one raises and the events loaded before it stay.
        if (++documentos > kMaxDocumentosEventos)
            throw EACBreSocialException(
                QStringLiteral("O texto tem mais de %1 documentos de evento; nenhum além deles foi carregado.")
                    .arg(kMaxDocumentosEventos));
        // Moves past the ten characters of the closing tag, so that the piece includes it and the
        // next search begins after it.
        fim += fimDocumento.size();
        carregaDocumento(AXMLString.mid(inicio, fim - inicio), modo);
        // Saves all the events held so far, not just the newest, so earlier files are written
        // again. If a later document raises, the files of those before it are already on disk.
        if (modo == mcPadrao && m_componente->Configuracoes.Arquivos.Salvar)
            SaveToFiles();
        inicio = pulaBrancos(fim);
    }
    // Events from earlier loads count as well, so true does not prove that this text added one.
    return Count() > 0;
}

void TEventos::carregaDocumento(const QString& documento, TModoCarga modo)
{
    bool reconhecido = false;
    const TTipoEvento tipo = ReconheceTipoEvento(documento, reconhecido);
    // A document left out returns here before any item exists, so no empty event stays in a list.
    if (!reconhecido || TipoEventoParaEsquema(tipo) == schErro)
        return;
    // This switch and the one below must list the same types. A type added only here would pass
    // the reading and then be dropped by the second default.
    switch (tipo) {
    case teS1060:
    case teS2210:
    case teS2220:
    case teS2230:
    case teS2240:
        break;
    default:
        // Event types this system neither writes nor reads.
        return;
    }
    // Every document is read by the safe reader before it enters an event:
    // one that is not plain well-formed XML raises and adds nothing.
    qv::xml::Documento::Le(documento.toUtf8());

    TeSocialEvento* evento = nullptr;
    // LerXML is called on the concrete event type, so the call is wrapped here while the rest of
    // the method works through the base pointer. The captured reference stays valid because the
    // list holds its items by pointer.
    std::function<void()> le;
    switch (tipo) {
    case teS1060: {
        TEvtTabAmbiente& e = Tabelas.S1060.New().EvtTabAmbiente;
        evento = &e;
        le = [&e] { e.LerXML(); };
        break;
    }
    case teS2210: {
        TEvtCAT& e = NaoPeriodicos.S2210.New().EvtCAT;
        evento = &e;
        le = [&e] { e.LerXML(); };
        break;
    }
    case teS2220: {
        TevtMonit& e = NaoPeriodicos.S2220.New().evtMonit;
        evento = &e;
        le = [&e] { e.LerXML(); };
        break;
    }
    case teS2230: {
        TEvtAfastTemp& e = NaoPeriodicos.S2230.New().EvtAfastTemp;
        evento = &e;
        le = [&e] { e.LerXML(); };
        break;
    }
    case teS2240: {
        TEvtExpRisco& e = NaoPeriodicos.S2240.New().EvtExpRisco;
        evento = &e;
        le = [&e] { e.LerXML(); };
        break;
    }
    default:
        return;
    }
    if (modo == mcSomenteLeitura) {
        // Stores the text directly, bypassing SetXML and so the signing and the schema check; it
        // has to be in place before le() reads the event.
        evento->AtribuiXML(documento);
        le();
        return;
    }
    // The item is already in its list, so it remains there if signing or validation raises.
    evento->SetXML(documento);
    // For the other four types this mode stores the document without calling LerXML on the event.
    if (tipo == teS1060)
        le();
}

} // namespace qv::esocial
