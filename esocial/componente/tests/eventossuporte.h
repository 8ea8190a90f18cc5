#pragma once
// What the tests of the non-periodic events share: a component with the
// test authority's certificate under a fixed clock, and the round of a
// generated document through signing, the xmlsec1 tool and the schema check.
#include "esocial/componente/evento.h"
#include "esocial/componente/tests/support.h"
#include "platform/sys/clock.h"
#include "platform/xml/documento.h"

#include <gtest/gtest.h>

namespace qv::esocial::teste {

// "namespace:element" of an event element for the xmlsec1 tool.
inline QString elementoComNamespace(const QString& elemento)
{
    return QStringLiteral("http://www.esocial.gov.br/schema/evt/") + elemento + QStringLiteral("/v02_05_00:")
        + elemento;
}

// Signs the generated document as the containers do, has the xmlsec1 tool
// verify the signature against the test authority and checks the document
// against its schema: the schema failure's message, empty when it passes.
inline QString assinaVerificaEValida(TeSocialEvento& e, const QString& elemento)
{
    e.SetXML(e.Assinar(e.XML(), elemento));
    EXPECT_TRUE(e.XML().contains(QStringLiteral("<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\">")));
    QString saida;
    EXPECT_TRUE(autoridadeESocial().verificaComXmlsec1(e.XMLAssinado.toUtf8(), elementoComNamespace(elemento), &saida))
        << saida.toStdString();
    try {
        e.Validar(e.schema);
        return {};
    } catch (const EACBreSocialException& x) {
        return x.message();
    }
}

// What was written between two texts of the document (both must occur).
inline QString entre(const QString& xml, const QString& de, const QString& ate)
{
    const qsizetype i = xml.indexOf(de);
    const qsizetype j = i < 0 ? -1 : xml.indexOf(ate, i + de.size());
    return i < 0 || j < 0 ? QStringLiteral("<ausente>") : xml.mid(i + de.size(), j - i - de.size());
}

class EventoNaoPeriodico : public ::testing::Test {
protected:
    void SetUp() override
    {
        EsqueceIdentificadoresEmitidos();
        if (!c.carregaCertificado())
            GTEST_SKIP() << "openssl not available";
    }
    void TearDown() override { EsqueceIdentificadoresEmitidos(); }
    // The failure text of the framework for an event's schema.
    static QString falhaDoEsquema(const QString& elemento)
    {
        return QStringLiteral("Falha na validação dos dados do evento: ") + elemento
            + QStringLiteral("-v02_05_00\r\n\r\nlinha 1: ");
    }
    ComponenteTeste c;
    qv::sys::FixedClock relogio{QDateTime(QDate(2021, 3, 10), QTime(14, 5, 9))};
    qv::sys::ScopedClock usaRelogio{relogio};
};

// The shared groups as the program fills them for a worker of the employer.
template <class E> void preencheIdentificacao(E& e)
{
    e.IdeEvento.ProcEmi = peAplicEmpregador;
    e.IdeEvento.VerProc = QStringLiteral("Quilvane 1.0");
    e.IdeEmpregador.TpInsc = tiCNPJ;
    e.IdeEmpregador.NrInsc = QStringLiteral("12345678000190");
    e.IdeVinculo.cpfTrab = QStringLiteral("12345678909");
    e.IdeVinculo.nisTrab = QStringLiteral("12345678901");
    e.IdeVinculo.matricula = QStringLiteral("MAT-77");
    e.IdeVinculo.codCateg = 101;
}

} // namespace qv::esocial::teste
