#pragma once
// The one fixture of the medicine tests against the stand-in: the subsystems
// registered (the core once; the registry and medicine at every test, since a
// test may forget a screen or routine it stands in for), the program clock on
// the test's moment (the machine's when none is given), núcleo 1 and attendance post 1 in the session, and a
// clinical data module of the test's own. A test's own access table, hooks and
// data go in its fixture's SetUp after this one's; the access rules are dropped
// at the end of every test.
#include "core/forms/acesso.h"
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
    Clinico() = default;
    explicit Clinico(const QDateTime& agora) : relogio(std::make_unique<qv::sys::FixedClock>(agora)) { }
    void SetUp() override
    {
        registrotest::Servidor::SetUp();
        if (HasFatalFailure())
            return;
        static bool registrado = false;
        if (!registrado) {
            qv::core::RegistraSubsistema();
            registrado = true;
        }
        if (relogio)
            usa = std::make_unique<qv::sys::ScopedClock>(*relogio);
        Sessao.NucCodigo = 1;
        Sessao.PatCodigo = 1;
        clinico = std::make_unique<TdmArqClinico>();
        dmArqClinico = clinico.get();
        qv::registry::RegistraSubsistema();
        qv::medicine::RegistraSubsistema();
    }
    void TearDown() override
    {
        dmArqClinico = nullptr;
        clinico.reset();
        usa.reset();
        SetAcessoTelas({});
        registrotest::Servidor::TearDown();
    }

    std::unique_ptr<qv::sys::FixedClock> relogio;
    std::unique_ptr<qv::sys::ScopedClock> usa;
    std::unique_ptr<TdmArqClinico> clinico;
};

} // namespace medicinetest
