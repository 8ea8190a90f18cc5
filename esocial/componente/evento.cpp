/*
 * Builds, signs, checks and saves the XML document behind one event. GerarDocumento fixes the
 * version and the identifier, then places the groups written by a callback between the opening and
 * closing elements; the group writers append to the same Gerador, so their call order is the order
 * in the document. Assinar leaves the signed text in XMLAssinado, which is what Validar checks, so
 * signing has to come before validation. SetXML runs both steps for a finished document that
 * arrives unsigned. The identifiers already given sit in a process-wide set behind one mutex,
 * shared by all event objects.
 */
#include "esocial/componente/evento.h"

#include "platform/sys/clock.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

namespace qv::esocial {

namespace {

constexpr int kSequenciasPossiveis = 99999; // 0 to 99998

// Guards both the draw function and the set below. QMutex is not recursive and the draw runs while
// GerarChaveEsocial holds it, so a draw function that calls DefineSorteioSequencia or
// EsqueceIdentificadoresEmitidos would deadlock.
QMutex g_mutexIdentificadores;
SorteioSequencia g_sorteio;
// Lives in memory and is emptied only by EsqueceIdentificadoresEmitidos, so it cannot prevent a
// repeat of an identifier given by another process.
QSet<QString> g_identificadoresEmitidos;

// The caller must hold the mutex, since another thread may be replacing g_sorteio. With no
// function set, Qt's global generator draws; its upper bound is exclusive.
int sorteiaSequenciaEvento()
{
    if (g_sorteio)
        return g_sorteio();
    return int(QRandomGenerator::global()->bounded(kSequenciasPossiveis));
}

// The rightmost `largura` characters of zeros followed by the number.
QString zerosAEsquerdaEvento(qint64 numero, int largura)
{
    // For 7 in five places, "00000" + "7" is "000007", whose last five characters are "00007". A
    // number wider than the field loses its leading digits: 123456 gives "23456".
    return (QString(largura, QLatin1Char('0')) + QString::number(numero)).right(largura);
}

// isDigit also accepts the decimal digits of other scripts, so the limit of 128 is what leaves
// just 0 to 9.
QString digitosDoEvento(const QString& texto)
{
    QString d;
    for (QChar c : texto)
        if (c.isDigit() && c.unicode() < 128)
            d += c;
    return d;
}

// Decides for both the identifier and the nrInsc element whether only the first eight characters
// of the registration count; sharing the test keeps the two in agreement.
bool raizDaInscricao(TEmpregador tipo)
{
    return tipo == tePessoaJuridica || tipo == teOrgaoPublico;
}

const QString kDeclaracaoUtf8 = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

} // namespace

// An empty function restores the built-in random draw.
void DefineSorteioSequencia(SorteioSequencia sorteio)
{
    QMutexLocker trava(&g_mutexIdentificadores);
    g_sorteio = std::move(sorteio);
}

void EsqueceIdentificadoresEmitidos()
{
    QMutexLocker trava(&g_mutexIdentificadores);
    g_identificadoresEmitidos.clear();
}

// The component is borrowed, not owned, and must outlive the event. Raising on null here lets the
// other methods use m_componente without testing it.
TeSocialEvento::TeSocialEvento(TACBreSocial* AACBreSocial) : m_componente(AACBreSocial)
{
    if (!m_componente)
        throw EACBreSocialException(QStringLiteral("Parâmetro AACbreSocial precisa ser do tipo TACBreSocial."));
}

TeSocialEvento::~TeSocialEvento() = default;

// Joins "ID", one kind digit, 14 registration digits, 14 digits of date and time and a five-digit
// sequence: 2 + 1 + 14 + 14 + 5 = 36 characters. The result is only returned; GerarDocumento is
// what stores it in Id.
QString TeSocialEvento::GerarChaveEsocial(const QDateTime& emissao, const QString& CNPJF, int sequencial)
{
    // An Id of full length wins over all the arguments, so generating the same event again keeps
    // its identifier. Clear Id first to obtain a new one.
    if (Id.size() == 36)
        return Id;
    const TEmpregador tipo = m_componente->Configuracoes.Geral.TipoEmpregador;
    // The cut to eight and the length test for the kind digit both work on the raw text, so CNPJF
    // has to come as bare digits.
    const QString origem = raizDaInscricao(tipo) ? CNPJF.left(8) : CNPJF;
    // Zeros fill on the right. With a root type, "12345678000195" becomes "12345678" and then
    // "12345678000000"; with another type, "12345678901" becomes "12345678901000".
    const QString inscricao = (digitosDoEvento(origem) + QString(14, QLatin1Char('0'))).left(14);
    const QDate d = emissao.date();
    const QTime t = emissao.time();
    const QString prefixo = QStringLiteral("ID") + (CNPJF.size() == 14 ? QLatin1Char('1') : QLatin1Char('2'))
        + inscricao + zerosAEsquerdaEvento(d.year(), 4) + zerosAEsquerdaEvento(d.month(), 2)
        + zerosAEsquerdaEvento(d.day(), 2) + zerosAEsquerdaEvento(t.hour(), 2) + zerosAEsquerdaEvento(t.minute(), 2)
        + zerosAEsquerdaEvento(t.second(), 2);
    // Held from the first lookup until the insertion, so that two threads cannot both find the
    // same sequence free.
    QMutexLocker trava(&g_mutexIdentificadores);
    // A number chosen by the caller is used without looking it up, but it is recorded so that
    // later draws avoid it.
    if (sequencial != 0) {
        const QString id = prefixo + zerosAEsquerdaEvento(sequencial, 5);
        g_identificadoresEmitidos.insert(id);
        return id;
    }
    // A drawn sequence never repeats an identifier already given in this run:
    // a few more draws, then the next free sequence after the last draw.
    int seq = sorteiaSequenciaEvento();
    for (int tentativa = 0; tentativa < 16; ++tentativa) {
        if (!g_identificadoresEmitidos.contains(prefixo + zerosAEsquerdaEvento(seq, 5)))
            break;
        seq = sorteiaSequenciaEvento();
    }
    // Walks through all the sequences once, starting at the last draw and wrapping round: from
    // 99998 the next candidate is 0. The double remainder brings any value from a custom draw
    // function into range, so -1 becomes 99998.
    for (int passo = 0; passo < kSequenciasPossiveis; ++passo) {
        const int candidata = (((seq % kSequenciasPossiveis) + kSequenciasPossiveis) % kSequenciasPossiveis + passo)
            % kSequenciasPossiveis;
        const QString id = prefixo + zerosAEsquerdaEvento(candidata, 5);
        if (!g_identificadoresEmitidos.contains(id)) {
            g_identificadoresEmitidos.insert(id);
            return id;
        }
    }
    // Reached only when all 99999 sequences are taken for this prefix. The prefix contains the
    // second, so a later emission time opens a fresh range.
    throw EACBreSocialException(
        QStringLiteral("Não há mais identificadores de evento livres para %1 neste segundo.").arg(CNPJF));
}

// The callback writes only the event's own groups; the declaration, the root and the event element
// are added around it. Returns false when the writer yields an empty text.
bool TeSocialEvento::GerarDocumento(
    const QString& elemento, const TIdeEmpregador& empregador, const std::function<void()>& grupos)
{
    try {
        // Taken from the configuration on each generation, because both the namespace below and
        // the schema name in Validar are built from it.
        VersaoDF = m_componente->Configuracoes.Geral.VersaoDF;
        Id = GerarChaveEsocial(qv::sys::Clock::now(), empregador.NrInsc, Sequencial);
        const QString ns = QString::fromLatin1(kNamespaceBaseESocial) + QStringLiteral("/schema/evt/") + elemento
            + QStringLiteral("/v") + CodigoDe(VersaoDF);
        Gerador.wTexto(kDeclaracaoUtf8);
        Gerador.wTexto(QStringLiteral("<eSocial xmlns=\"") + ns + QStringLiteral("\">"));
        Gerador.wTexto(QLatin1Char('<') + elemento + QStringLiteral(" Id=\"") + Id + QStringLiteral("\">"));
        grupos();
        Gerador.wGrupo(QLatin1Char('/') + elemento);
        Gerador.wGrupo(QStringLiteral("/eSocial"));
        m_xml = Gerador.ArquivoFormatoXML();
        return !m_xml.isEmpty();
    } catch (const qv::sys::Error& e) {
        // The Id in the message tells which event of a run failed. If creating the identifier is
        // what failed, it still shows the former value.
        throw EACBreSocialException(QStringLiteral("ID: ") + Id + QStringLiteral("\r\n ") + e.message());
    } catch (const std::exception& e) {
        throw EACBreSocialException(
            QStringLiteral("ID: ") + Id + QStringLiteral("\r\n ") + QString::fromUtf8(e.what()));
    }
}

void TeSocialEvento::GerarIdeEvento(const TIdeEvento& ide)
{
    Gerador.wGrupo(QStringLiteral("ideEvento"));
    // The environment comes from the component's configuration, not from the event's own data, so
    // the events of one component agree on it.
    Gerador.wCampo(tcStr, QStringLiteral("tpAmb"), 1, 1, 1, CodigoDe(m_componente->Configuracoes.WebServices.Ambiente));
    Gerador.wCampo(tcStr, QStringLiteral("procEmi"), 1, 1, 1, CodigoDe(ide.ProcEmi));
    Gerador.wCampo(tcStr, QStringLiteral("verProc"), 1, 20, 1, ide.VerProc);
    Gerador.wGrupo(QStringLiteral("/ideEvento"));
}

void TeSocialEvento::GerarIdeEvento2(const TIdeEvento2& ide)
{
    Gerador.wGrupo(QStringLiteral("ideEvento"));
    Gerador.wCampo(tcStr, QStringLiteral("indRetif"), 1, 1, 1, CodigoDe(ide.indRetif));
    // The receipt number is written only when the code is "2"; with another code a filled NrRecibo
    // is left out.
    if (CodigoDe(ide.indRetif) == QLatin1String("2"))
        Gerador.wCampo(tcStr, QStringLiteral("nrRecibo"), 1, 40, 0, ide.NrRecibo);
    Gerador.wCampo(tcStr, QStringLiteral("tpAmb"), 1, 1, 1, CodigoDe(m_componente->Configuracoes.WebServices.Ambiente));
    Gerador.wCampo(tcStr, QStringLiteral("procEmi"), 1, 1, 1, CodigoDe(ide.ProcEmi));
    Gerador.wCampo(tcStr, QStringLiteral("verProc"), 1, 20, 1, ide.VerProc);
    Gerador.wGrupo(QStringLiteral("/ideEvento"));
}

void TeSocialEvento::GerarIdeEmpregador(const TIdeEmpregador& ide)
{
    Gerador.wGrupo(QStringLiteral("ideEmpregador"));
    Gerador.wCampo(tcStr, QStringLiteral("tpInsc"), 1, 1, 1, CodigoDe(ide.TpInsc));
    // For "12345678000195" a root type writes "12345678". The limits passed along change with it,
    // from 14 to 8.
    if (raizDaInscricao(m_componente->Configuracoes.Geral.TipoEmpregador))
        Gerador.wCampo(tcStr, QStringLiteral("nrInsc"), 8, 8, 1, ide.NrInsc.left(8));
    else
        Gerador.wCampo(tcStr, QStringLiteral("nrInsc"), 14, 14, 1, ide.NrInsc);
    Gerador.wGrupo(QStringLiteral("/ideEmpregador"));
}

void TeSocialEvento::GerarIdeVinculo(const TIdeVinculo& ide)
{
    Gerador.wGrupo(QStringLiteral("ideVinculo"));
    Gerador.wCampo(tcStr, QStringLiteral("cpfTrab"), 11, 11, 1, ide.cpfTrab);
    // For these three categories the fifth argument of nisTrab drops from 1 to 0, the value also
    // passed for matricula and codCateg.
    const bool semNis = ide.codCateg == 901 || ide.codCateg == 903 || ide.codCateg == 904;
    Gerador.wCampo(tcStr, QStringLiteral("nisTrab"), 1, 11, semNis ? 0 : 1, ide.nisTrab);
    Gerador.wCampo(tcStr, QStringLiteral("matricula"), 1, 30, 0, ide.matricula);
    Gerador.wCampo(tcInt, QStringLiteral("codCateg"), 1, 3, 0, ide.codCateg);
    Gerador.wGrupo(QStringLiteral("/ideVinculo"));
}

// The caller names the group, and the same name closes it.
void TeSocialEvento::GerarIdePeriodo(const TIdePeriodo& periodo, const QString& grupo)
{
    Gerador.wGrupo(grupo);
    Gerador.wCampo(tcStr, QStringLiteral("iniValid"), 7, 7, 1, periodo.IniValid);
    Gerador.wCampo(tcStr, QStringLiteral("fimValid"), 7, 7, 0, periodo.FimValid);
    Gerador.wGrupo(QLatin1Char('/') + grupo);
}

// Leaves the group open. The caller must write the content and then call GerarModoFechamento with
// the same mode, or the elements will not match.
void TeSocialEvento::GerarModoAbertura(TModoLancamento modo)
{
    Gerador.wGrupo(CodigoDe(modo));
}

void TeSocialEvento::GerarModoFechamento(TModoLancamento modo)
{
    Gerador.wGrupo(QLatin1Char('/') + CodigoDe(modo));
}

void TeSocialEvento::GerarEmitente(const TEmitente& emitente, TTipoEvento tipo)
{
    Gerador.wGrupo(QStringLiteral("emitente"));
    Gerador.wCampo(tcStr, QStringLiteral("nmEmit"), 1, 70, 1, emitente.nmEmit);
    Gerador.wCampo(tcStr, QStringLiteral("ideOC"), 1, 1, 1, CodigoDe(emitente.ideOC));
    // For any other event type no registration number is written at all.
    if (tipo == teS2210)
        Gerador.wCampo(tcStr, QStringLiteral("nrOC"), 1, 14, 1, emitente.nrOc);
    else if (tipo == teS2230)
        Gerador.wCampo(tcStr, QStringLiteral("nrOc"), 1, 14, 1, emitente.nrOc);
    Gerador.wCampo(tcStr, QStringLiteral("ufOC"), 2, 2, 0, emitente.ufOC);
    Gerador.wGrupo(QStringLiteral("/emitente"));
}

QString TeSocialEvento::Assinar(const QString& XMLEvento, const QString& NomeEvento)
{
    // The whole UTF-8 declaration is 38 characters long, so the first 50 are enough to find it.
    // The search for "utf-8" starts after the eight letters of "encoding", and lower case makes
    // both tests ignore case.
    const QString inicio = XMLEvento.left(50).toLower();
    const int enc = inicio.indexOf(QLatin1String("encoding"));
    const bool jaUtf8 = enc >= 0 && inicio.indexOf(QLatin1String("utf-8"), enc + 8) >= 0;
    XMLOriginal = jaUtf8 ? XMLEvento : kDeclaracaoUtf8 + XMLEvento;

    const TACBreSocial::TGeral& geral = m_componente->Configuracoes.Geral;
    // Both library settings are checked before the signer is called, so an unsuitable
    // configuration raises while XMLAssinado still has its former value.
    if (geral.SSLCryptLib != cryOpenSSL && geral.SSLCryptLib != cryWinCrypt)
        throw EACBreSocialException(QStringLiteral(
            "Necessário DigestMethod Algorithm SHA256. use cryOpenSSL ou cryWinCrypt na propriedade SSLCryptLib."));
    if (geral.SSLXmlSignLib != xsXmlSec && geral.SSLXmlSignLib != xsLibXml2)
        throw EACBreSocialException(QStringLiteral(
            "Necessário DigestMethod Algorithm SHA256. use xsXmlSec ou xsLibXml2 na propriedade SSLXmlSignLib."));

    const QString assinado = m_componente->SSL.Assinar(XMLOriginal, NomeEvento);
    XMLAssinado = assinado;
    XMLOriginal = assinado;
    QString resultado = assinado;
    // Only the returned copy loses these two exact spellings of the declaration; XMLAssinado and
    // XMLOriginal keep the text as the signer gave it.
    resultado.remove(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>"));
    resultado.remove(QStringLiteral("<?xml version=\"1.0\"?>"));
    return resultado;
}

// Needs XMLAssinado from Assinar and a current VersaoDF, which is part of the schema's file name.
// Returns quietly on success and raises on failure.
void TeSocialEvento::Validar(TeSocialSchema Schema)
{
    const QString nome = EsquemaParaNome(Schema) + QStringLiteral("-v") + CodigoDe(VersaoDF);
    const TACBreSocial::TConfiguracoes& cfg = m_componente->Configuracoes;
    QString mensagem;
    if (m_componente->SSL.Validar(XMLAssinado, cfg.Arquivos.PathSchemas, nome + QStringLiteral(".xsd"), mensagem))
        return;
    // Both texts are stored before the raise, so the full message can be read even when
    // ExibirErroSchema puts only the short one in the exception. A later success does not clear
    // them.
    ErroValidacao = QStringLiteral("Falha na validação dos dados do evento: ") + nome + QStringLiteral("\r\n");
    ErroValidacaoCompleto = ErroValidacao + QStringLiteral("\r\n") + mensagem;
    throw EACBreSocialException(cfg.Geral.ExibirErroSchema ? ErroValidacaoCompleto : ErroValidacao);
}

void TeSocialEvento::SetXML(const QString& texto)
{
    m_xml = texto;
    // Text that already has a signature is only stored. This is what lets a caller pass in the
    // result of Assinar without having it signed twice.
    if (texto.contains(QLatin1String("<signature"), Qt::CaseInsensitive))
        return;
    bool reconhecido = false;
    const TTipoEvento tipo = ReconheceTipoEvento(texto, reconhecido);
    m_xml = Assinar(texto, TipoEventoParaElemento(tipo));
    // The first Id attribute of the signed text is taken; 4 is the length of Id=" including the
    // quote. Without one, Id keeps its value.
    const int i = m_xml.indexOf(QLatin1String("Id=\""));
    if (i >= 0) {
        const int fim = m_xml.indexOf(QLatin1Char('"'), i + 4);
        if (fim > i)
            Id = m_xml.mid(i + 4, fim - i - 4);
    }
    // Must precede Validar, which builds the schema name from it. The document and Id are already
    // stored by now, so they remain when validation raises.
    VersaoDF = m_componente->Configuracoes.Geral.VersaoDF;
    Validar(TipoEventoParaEsquema(tipo));
}

void TeSocialEvento::SaveToFile(const QString& CaminhoArquivo) const
{
    const QFileInfo info(CaminhoArquivo);
    QString caminho = CaminhoArquivo;
    // Swaps the last suffix for ".xml": "a/b.txt" becomes "a/b.xml", and "a/b" simply gains it.
    if (!info.suffix().isEmpty())
        caminho.chop(info.suffix().size() + 1);
    caminho += QStringLiteral(".xml");
    QString texto = m_xml;
    // Dropping every CR first keeps an existing CR LF from turning into CR CR LF. The work is done
    // on a copy, so the event's document does not change.
    texto.remove(QLatin1Char('\r'));
    texto.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    texto += QLatin1String("\r\n");
    QFile f(caminho);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EACBreSocialException(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, f.errorString()));
    const QByteArray dados = texto.toUtf8();
    // Flushing here brings out a write error while it can still be reported; left to the closing
    // of the file, it would go unnoticed.
    if (f.write(dados) != dados.size() || !f.flush())
        throw EACBreSocialException(
            QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(caminho, f.errorString()));
}

} // namespace qv::esocial
