/*
 * Appends a row to cdsMovimentacao, fills it from the caller's struct and leaves it in edit state
 * for a modal dialog, whose bMotivo flag becomes the result.
 */
#include "medicine/comum/movimentacao.h"

#include "core/admin/usuariomaster.h"
#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "platform/data/datasethelpers.h"

#include <QScopeGuard>

#include <memory>

bool RegistraMovimentacaoComMotivo(const TMovimentacaoComMotivo& m)
{
    using Movimentacao = catalogo::ArqCadastroGeral::cdsMovimentacao;
    const auto mov = Movimentacao::De(dmArqCadastroGeral);
    qv::data::Reabre(
        mov, {{Movimentacao::Param::EMPCODIGO, m.Empresa}, {Movimentacao::Param::USUCODIGO, Sessao.UsuCodigo}});
    mov->Append();
    mov.MOVCODIGO()->SetAsInteger(0);
    mov.EMPCODIGO()->SetAsInteger(m.Empresa);
    mov.EMPRAZAOSOCIAL()->SetValue(m.RazaoSocial);
    mov.USUCODIGO()->SetAsInteger(m.Usuario);
    mov.MOVDATE()->SetValue(m.Data);
    mov.MOVDESCRICAO()->SetAsString(m.Descricao);
    mov.MOVTITULO()->SetAsString(m.Titulo);
    bool salvo = false;
    // Runs on leaving the function, also by an exception from the dialog. The dialog, declared
    // later, is destroyed first; Editando then skips Cancel when the row is no longer being
    // edited.
    const auto descarta = qScopeGuard([&] {
        if (!salvo && qv::data::Editando(mov))
            mov->Cancel();
    });
    auto motivo = std::make_unique<TfrmEmpMovMotivo>(nullptr);
    motivo->ShowModal();
    salvo = motivo->bMotivo;
    return salvo;
}
