#pragma once
// The PDF module's table of functions (platform/sys/modulo.h): the code over
// PoDoFo is built into the module quilvane_pdf, which the functions of
// assinatura.h and paginas.h load at their first call.
#include "platform/pdf/assinatura.h"
#include "platform/pdf/paginas.h"
#include "platform/sys/modulo.h"

namespace qv::pdf {

struct FuncoesModuloPdf {
    static constexpr int kVersao = 1;
    qv::sys::CabecalhoModulo cabecalho{kVersao, sizeof(FuncoesModuloPdf)};
    QByteArray (*assinaturaCades)(const QByteArray&, const Assinante&) = nullptr;
    void (*assinaPdf)(const QString&, const Assinante&, const Aparencia&) = nullptr;
    int (*contaAssinaturas)(const QString&) = nullptr;
    void (*separaPaginas)(
        const QByteArray&, const std::vector<FaixaPaginas>&, const std::function<void(int, const QByteArray&)>&)
        = nullptr;
};

// The module, loaded at the first call; ":/quilvane/modulos/quilvane_pdf".
qv::sys::ModuloSobDemanda& ModuloPdf();

} // namespace qv::pdf
