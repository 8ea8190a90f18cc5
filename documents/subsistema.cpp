#include "documents/subsistema.h"

#include "core/contratos/documentos.h"
#include "core/datamodules/ArqConsulta.h"
#include "core/registro/telas.h"
#include "core/report/vinculos.h"
#include "documents/assinatura/assinardocumento.h"
#include "documents/assinatura/empresaassinadocprofissional.h"
#include "documents/certificados/certificadocadastro.h"
#include "documents/certificados/empcertificado.h"
#include "documents/modelos/modelos.h"
#include "documents/quadro/visualizardocumento.h"
#include "documents/relatorios/atestadomedicoranking.h"
#include "documents/relatorios/comppgtofatprestador.h"
#include "documents/relatorios/dlgfuncionarioativo.h"
#include "documents/relatorios/dlgreldocumento.h"
#include "documents/relatorios/dlgrelexaclianamnese.h"
#include "documents/relatorios/dlgrelfatadicionalcliente.h"
#include "documents/relatorios/etiquetas.h"
#include "documents/relatorios/relacoesvendedor.h"
#include "documents/relatorios/relanual.h"
#include "documents/relatorios/relatendimentoprofissional.h"
#include "documents/relatorios/relatestadomedico.h"
#include "documents/relatorios/relatoriocadastro.h"
#include "documents/relatorios/relaudiometria.h"
#include "documents/relatorios/relcertificadovencido.h"
#include "documents/relatorios/reldadosemp.h"
#include "documents/relatorios/reldivergencia.h"
#include "documents/relatorios/relempfatavulso.h"
#include "documents/relatorios/relempresas.h"
#include "documents/relatorios/relexamealterado.h"
#include "documents/relatorios/relexamependente.h"
#include "documents/relatorios/relexamerealizado.h"
#include "documents/relatorios/relexternovencido.h"
#include "documents/relatorios/relposatendimento.h"
#include "documents/relatorios/relprofdados.h"
#include "documents/relatorios/relrpsnota.h"
#include "documents/relatorios/reltitulofinanceiro.h"
#include "documents/relatorios/relvidasativas.h"
#include "documents/richeditor.h"

namespace qv::documents {

void RegistraSubsistema()
{
    using qv::core::RegistraTela;
    // The rich-text model editor; callers reach it through TRichEditor.
    RegistraTela<TfrmRibbonRichEditMain>();
    qv::contratos::Registra<qv::contratos::documentos::EditarTextoRico>(
        [](qv::contratos::documentos::EditarTextoRico& c) { return TRichEditor::EditarTexto(c.TEXTO); });

    // The report dialogs of the main window.
    RegistraTela<TfrmRelExameAlterado>();
    RegistraTela<TfrmRelAtestadoMedico>();
    RegistraTela<TfrmAtestadoMedicoRanking>();
    RegistraTela<TfrmRelDivergencia>();
    RegistraTela<TfrmDlgRelExaCliiAnamnese>();
    RegistraTela<TfrmDlgFuncionarioAtivo>();
    RegistraTela<TfrmRelProfDados>();
    RegistraTela<TfrmDlgRelFatAdicionalCliente>();
    RegistraTela<TfrmCompPgtoFatPrestador>();
    RegistraTela<TfrmRelDadosEmp>();
    RegistraTela<TfrmRelEmpresas>();
    RegistraTela<TfrmRelAtendimentoProfissional>();
    RegistraTela<TfrmRelPosAtendimento>();
    RegistraTela<TfrmRelCertificadoVencido>();
    RegistraTela<TfrmRelVidasAtivas>();
    RegistraTela<TfrmRelExternoVencido>();
    // The pending exams with their quote (the referral printing opens from it),
    // the annual exams filed for the coordinating physician, the audiometries.
    RegistraTela<TfrmRelExamePendente>();
    RegistraTela<TfrmRelAnual>();
    RegistraTela<TfrmDlgRelAudioComGrafico>();
    RegistraTela<TfrmDlgRelAudioSemGrafico>();
    RegistraTela<TfrmRelAudiometriaConduta>();
    // The address and employee labels, the finance titles, RPS and notes, the
    // actions per seller, the expired documents and the register of the
    // report templates (a support session's).
    RegistraTela<TfrmRelEmpEtiqueta>();
    RegistraTela<TfrmRelFunEtiqueta>();
    RegistraTela<TfrmRelTituloFinanceiro>();
    RegistraTela<TfrmRelRPSNota>();
    RegistraTela<TfrmRelAcoesVendedor>();
    RegistraTela<TfrmDlgRelDocumento>();
    RegistraTela<TfrmRelatorioCadastro>();

    // The signing of the stored PDF documents and the signers of one document.
    RegistraTela<TfrmAssinarDocumento>();
    qv::contratos::Registra<qv::contratos::documentos::RelacionarProfissionalAssinatura>(
        [](qv::contratos::documentos::RelacionarProfissionalAssinatura& c) {
            TfrmEmpresaAssinaDocProfissional::RelacionarProfissionalAssinatura(c.pArqCodigo);
            return true;
        });
    // The certificate templates and the training certificates with their
    // prints; while the certificate screen exists, a move in the risk module's
    // company list reads that company's certificates.
    RegistraTela<TfrmCertificadoCadastro>();
    RegistraTela<TfrmEmpCertificado>();
    TdmArqConsulta::EncadeiaTelaExiste(
        QStringLiteral("TfrmEmpCertificado"), [] { return !::frmEmpCertificado.isNull(); });
    RegistraDataSetsRelatorio({{"dsCertificadoCampos", "dmCertificadoImpressao", "cdsCertificadoCampos"}});
    // The performed exams, also driven by the billing screens.
    RegistraTela<TfrmRelExameRealizado>();
    qv::contratos::Registra<qv::contratos::documentos::ExaRealizado>(&TfrmRelExameRealizado::ExaRealizadoContrato);
    // The one-off billing of walk-in companies, also driven by the billing preview.
    RegistraTela<TfrmRelEmpFatAvulso>();
    qv::contratos::Registra<qv::contratos::documentos::Impressao>(&TfrmRelEmpFatAvulso::ImpressaoContrato);
    // The document models of the núcleo and the document board.
    RegistraTela<TfrmModeloLaudo>();
    RegistraTela<TfrmModeloPPRA>();
    RegistraTela<TfrmModeloPCMSO>();
    RegistraTela<TfrmVisualizarDocumento>();
}

} // namespace qv::documents
