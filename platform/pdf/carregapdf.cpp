// The functions of assinatura.h and paginas.h as the program links them: each
// forwards to the PDF module (modulopdf.h), loaded at the first call, so that
// PoDoFo and what it pulls in are not loaded at start-up.
#include "platform/pdf/modulopdf.h"

// The module's bytes are a resource of this library (quilvane_module); the
// call keeps them in every program that links it. (Outside any namespace, as
// the resource's function is.)
static void registraRecursoModuloPdf()
{
    Q_INIT_RESOURCE(quilvane_pdf);
}

namespace qv::pdf {

qv::sys::ModuloSobDemanda& ModuloPdf()
{
    static qv::sys::ModuloSobDemanda modulo = [] {
        registraRecursoModuloPdf();
        return qv::sys::ModuloSobDemanda(
            "quilvane_pdf", QStringLiteral(":/quilvane/modulos/quilvane_pdf"), "quilvane_modulo_pdf");
    }();
    return modulo;
}

namespace {

const FuncoesModuloPdf& funcoesPdf()
{
    return ModuloPdf().funcoes<FuncoesModuloPdf>();
}

} // namespace

QByteArray AssinaturaCades(const QByteArray& conteudo, const Assinante& assinante)
{
    return funcoesPdf().assinaturaCades(conteudo, assinante);
}

void AssinaPdf(const QString& caminho, const Assinante& assinante, const Aparencia& aparencia)
{
    funcoesPdf().assinaPdf(caminho, assinante, aparencia);
}

int ContaAssinaturas(const QString& caminho)
{
    return funcoesPdf().contaAssinaturas(caminho);
}

void SeparaPaginas(const QByteArray& pdf, const std::vector<FaixaPaginas>& faixas,
    const std::function<void(int faixa, const QByteArray& documento)>& entrega)
{
    funcoesPdf().separaPaginas(pdf, faixas, entrega);
}

} // namespace qv::pdf
