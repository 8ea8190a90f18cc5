// The module's entry: its table of functions (modulopdf.h).
#include "platform/pdf/modulopdf.h"

extern "C" __attribute__((visibility("default"))) const qv::sys::CabecalhoModulo* QUILVANE_MODULO_ENTRADA()
{
    // Built once, at the first call; the static storage keeps the table valid after the return,
    // since the caller gets a pointer into it, not a copy.
    static const qv::pdf::FuncoesModuloPdf funcoes = [] {
        qv::pdf::FuncoesModuloPdf f;
        f.assinaturaCades = &qv::pdf::AssinaturaCades;
        f.assinaPdf = &qv::pdf::AssinaPdf;
        f.contaAssinaturas = &qv::pdf::ContaAssinaturas;
        f.separaPaginas = &qv::pdf::SeparaPaginas;
        return f;
    }();
    return &funcoes.cabecalho;
}
