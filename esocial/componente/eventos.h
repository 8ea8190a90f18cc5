#pragma once
// The containers of a run's events: the table events (S-1060) and the
// non-periodic events (S-2210, S-2220, S-2230, S-2240), always walked in that
// order and, within a list, in item order. The steps generate, sign and check
// every event; the events are saved one file each, and files of one or more
// documents are loaded back into events.
#include "esocial/componente/s1060.h"
#include "esocial/componente/s2210.h"
#include "esocial/componente/s2220.h"
#include "esocial/componente/s2230.h"
#include "esocial/componente/s2240.h"

#include <QStringList>

namespace qv::esocial {

// How loaded documents enter their events. mcPadrao: an unsigned document is
// signed, given its identifier and checked (the S-1060 one then read back),
// and with the save option on the events are saved after each document.
// mcSomenteLeitura: every document is kept as it is and read into its event;
// nothing is signed, checked or saved.
enum TModoCarga { mcPadrao, mcSomenteLeitura };

// Bounds of what LoadFromFile and LoadFromString take in.
inline constexpr qint64 kMaxBytesArquivoEventos = 64LL * 1024 * 1024;
inline constexpr int kMaxDocumentosEventos = 50000;

class TTabelas {
public:
    explicit TTabelas(TACBreSocial* componente);
    TS1060Collection S1060;

    int Count() const;
    void Clear();
    void Gerar();
    void Assinar();
    void Validar();
    void SaveToFiles();

private:
    TACBreSocial* m_componente;
};

class TNaoPeriodicos {
public:
    explicit TNaoPeriodicos(TACBreSocial* componente);
    TS2210Collection S2210;
    TS2220Collection S2220;
    TS2230Collection S2230;
    TS2240Collection S2240;

    int Count() const;
    void Clear();
    void Gerar();
    void Assinar();
    void Validar();
    void SaveToFiles();

private:
    TACBreSocial* m_componente;
};

class TEventos {
public:
    explicit TEventos(TACBreSocial* componente);
    TTabelas Tabelas;
    TNaoPeriodicos NaoPeriodicos;

    int Count() const;
    void Clear();
    // Each step walks every event in the fixed order and stops at the first
    // failure, which propagates.
    void Gerar();
    void Assinar();
    void Validar();
    // Gerar, then Assinar, then Validar.
    void GerarXMLs();
    // Every event to the file folder + the digits of its Id + "-" + its type
    // code + "-" + its index within its list + ".xml"; raises naming the file
    // that cannot be written, the files written before it staying.
    void SaveToFiles();
    // The document of every event in the fixed order (signed once Assinar
    // has run): what a batch carries.
    QStringList XMLs();

    // Reads a file of event documents (with or without a byte-order mark, in
    // UTF-8 or the 8-bit code page) and loads it; `ArqXML` must be true (XML
    // content). Raises when the file cannot be read or is too large.
    bool LoadFromFile(const QString& CaminhoArquivo, bool ArqXML = true, TModoCarga modo = mcPadrao);
    // Loads every document of the text (each ending at "</eSocial>") into a
    // new event of its type; documents of other types are left out. True when
    // the containers then hold any event.
    bool LoadFromString(const QString& AXMLString, TModoCarga modo = mcPadrao);

private:
    void carregaDocumento(const QString& documento, TModoCarga modo);
    TACBreSocial* m_componente;
};

} // namespace qv::esocial
