#pragma once
// The registry's tests against the stand-in server: an in-process application
// server with the demo data, the main data module connected and logged in as
// the demo administrator, the ASSINA stamp on the server's clock, and the query
// and company data modules as the screens find them.
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/remote/proxies.h"
#include "core/testing/servidordemo.h"
#include "registry/empresa/ArqAdmCadEmpresa.h"
#include "server/cep-standin/cep_standin.h"

#include <QSet>
#include <QStringList>

#include <functional>

#include <memory>

namespace registrotest {

// The screens the data modules believe open (TdmArqConsulta::TelaExiste) while
// the object lives: those named in `nomes`.
struct TelasAbertas {
    TelasAbertas() : anterior_(TdmArqConsulta::TelaExiste)
    {
        TdmArqConsulta::TelaExiste = [this](const QString& t) { return nomes.contains(t); };
    }
    ~TelasAbertas() { TdmArqConsulta::TelaExiste = anterior_; }
    TelasAbertas(const TelasAbertas&) = delete;
    TelasAbertas& operator=(const TelasAbertas&) = delete;

    QSet<QString> nomes;

private:
    std::function<bool(const QString&)> anterior_;
};

class Servidor : public qvtest::ConexaoDemo {
protected:
    void SetUp() override
    {
        qvtest::ConexaoDemo::SetUp();
        if (HasFatalFailure())
            return;
        DefineContextoAssinatura(qvtest::AssinaturaDoServidor(main.get()));
        cadastro = std::make_unique<TdmArqCadastroGeral>();
        dmArqCadastroGeral = cadastro.get();
        consulta = std::make_unique<TdmArqConsulta>();
        dmArqConsulta = consulta.get();
        emp = std::make_unique<TdmArqAdmCadEmpresa>();
        dmArqAdmCadEmpresa = emp.get();
    }
    void TearDown() override
    {
        dmArqAdmCadEmpresa = nullptr;
        emp.reset();
        dmArqConsulta = nullptr;
        consulta.reset();
        dmArqCadastroGeral = nullptr;
        cadastro.reset();
        DefineContextoAssinatura({});
        qvtest::ConexaoDemo::TearDown();
    }
    // The stored files, and the postal-code service the server asks.
    void Configura(qv::appserver::Config& c) override
    {
        c.fileStoreDir = temp.filePath(QStringLiteral("armazenamento"));
        c.cepServiceUrl = QStringLiteral("http://127.0.0.1:%1/").arg(cep.start());
    }

    // The values of one field down the rows ("<fechado>" for a closed dataset);
    // the current row is kept.
    static QStringList coluna(qv::data::TClientDataSet* ds, const char* campo)
    {
        if (!ds->Active())
            return {QStringLiteral("<fechado>")};
        QStringList out;
        const auto marca = ds->GetBookmark();
        for (ds->First(); !ds->Eof(); ds->Next())
            out << ds->FieldByName(QLatin1String(campo))->AsString();
        if (!ds->IsEmpty())
            ds->GotoBookmark(marca);
        return out;
    }

    qv::standin::CepStandin cep;
    std::unique_ptr<TdmArqCadastroGeral> cadastro;
    std::unique_ptr<TdmArqConsulta> consulta;
    std::unique_ptr<TdmArqAdmCadEmpresa> emp;
};

} // namespace registrotest
