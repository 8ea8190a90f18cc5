#pragma once
// The medicine screens' tests against the stand-in: the subsystems registered
// once, the program clock on the test's moment, núcleo 1 and attendance post 1
// in the session, and a clinical data module of the test's own.
#include "core/main/subsistema.h"
#include "core/session/sessao.h"
#include "medicine/datamodules/ArqClinico.h"
#include "medicine/subsistema.h"
#include "platform/sys/clock.h"
#include "registry/subsistema.h"
#include "registry/testing/servidor.h"

#include <QDateTime>

#include <memory>

namespace medicinetest {

class Clinico : public registrotest::Servidor {
protected:
    explicit Clinico(const QDateTime& agora) : relogio(agora) { }
    void SetUp() override
    {
        registrotest::Servidor::SetUp();
        if (HasFatalFailure())
            return;
        static bool registrado = false;
        if (!registrado) {
            qv::core::RegistraSubsistema();
            qv::registry::RegistraSubsistema();
            qv::medicine::RegistraSubsistema();
            registrado = true;
        }
        usa = std::make_unique<qv::sys::ScopedClock>(relogio);
        Sessao.NucCodigo = 1;
        Sessao.PatCodigo = 1;
        clinico = std::make_unique<TdmArqClinico>();
        dmArqClinico = clinico.get();
    }
    void TearDown() override
    {
        dmArqClinico = nullptr;
        clinico.reset();
        usa.reset();
        registrotest::Servidor::TearDown();
    }

    qv::sys::FixedClock relogio;
    std::unique_ptr<qv::sys::ScopedClock> usa;
    std::unique_ptr<TdmArqClinico> clinico;
};

} // namespace medicinetest
