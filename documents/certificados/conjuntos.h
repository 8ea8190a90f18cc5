#pragma once
// The datasets the certificate screens and their prints share: the current
// company's certificates and the attendees of the current certificate (the
// general registry module), the templates of the núcleo, and the companies of
// the risk-analysis module.
#include "core/catalog/ArqCadastroGeral.h"
#include "core/datamodules/ArqCadastroGeral.h"
#include "core/session/sessao.h"
#include "platform/data/dataset.h"
#include "risk/catalog/ArqAnaliseRisco.h"
#include "risk/datamodules/ArqAnaliseRisco.h"

#include <QString>

namespace qv::documents::certificado {

inline const QString kAtencao = QStringLiteral("Atenção");
// FUNORIGEM of a temporary employee.
inline const QString kTemporario = QStringLiteral("T");

inline catalogo::ArqCadastroGeral::cdsEmpCertificado Certificados()
{
    return catalogo::ArqCadastroGeral::cdsEmpCertificado::De(dmArqCadastroGeral);
}
inline catalogo::ArqCadastroGeral::cdsEmpCerFuncionario Participantes()
{
    return catalogo::ArqCadastroGeral::cdsEmpCerFuncionario::De(dmArqCadastroGeral);
}
inline catalogo::ArqCadastroGeral::cdsCertificado Modelos()
{
    return catalogo::ArqCadastroGeral::cdsCertificado::De(dmArqCadastroGeral);
}
inline catalogo::ArqAnaliseRisco::cdsEmpresa Empresas()
{
    return catalogo::ArqAnaliseRisco::cdsEmpresa(dmArqAnaliseRisco->cdsEmpresa);
}

inline bool EmEdicao(qv::data::TClientDataSet* ds)
{
    return ds->Active()
        && (ds->State() == qv::data::DataSetState::Edit || ds->State() == qv::data::DataSetState::Insert);
}
inline bool TemLinha(qv::data::TClientDataSet* ds)
{
    return ds->Active() && !ds->IsEmpty();
}

// The attendees of the current certificate read again, kept in name order.
inline void ReabreParticipantes()
{
    const auto cer = Certificados();
    const auto p = Participantes();
    p->Close();
    if (!TemLinha(cer.get()))
        return;
    p.Params().CERCODIGO().SetValue(cer.CERCODIGO()->Value());
    p.Params().EMPCODIGO().SetValue(cer.EMPCODIGO()->Value());
    p.Params().CERDATA().SetValue(cer.CERDATA()->Value());
    p->Open();
    p->SetIndexFieldNames(catalogo::ArqCadastroGeral::cdsEmpCerFuncionario::Campo::FUNNOME);
}

// The templates of the session's núcleo read again.
inline void ReabreModelos()
{
    const auto m = Modelos();
    m->Close();
    m.Params().NUCCODIGO().SetAsInteger(Sessao.NucCodigo);
    m->Open();
}

} // namespace qv::documents::certificado
