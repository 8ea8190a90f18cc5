#pragma once
// The prints of a training certificate (the "Visualizar" menu of the
// certificate screen): the front, the back, the certificate per employee with
// or without the signature, the company certificate, the syllabus, the
// attendance list, and "Gerar PDF", one PDF/A per registered attendee filed
// among the employee's stored files with the certificate's signer recorded.
// The templates resolve the models' merge fields from the report datasets;
// the values they read beside the certificate's own fields are the row of
// cdsCertificadoCampos (dsCertificadoCampos).
//
// The four texts the certificates print that no table holds are installation
// settings, without built-in values (README.md):
//   QUILVANE_CERTIFICADO_MEDICO          the signing physician's name (MEDICONOME)
//   QUILVANE_CERTIFICADO_CRM_MEDICO      his CRM text (CRMMEDTRABALHO)
//   QUILVANE_CERTIFICADO_REGISTRO        the registration text (REGISTRO)
//   QUILVANE_CERTIFICADO_REGISTRO_NUCLEO the issuing núcleo's registration,
//                                        its organ and number ("CREA 5061234567", NUCREGISTRO)
#include <QString>
#include <QStringList>

class QMenu;
class QWidget;

namespace qv::documents {

// The eight items of the menu, in their order.
void MenuImpressaoCertificado(QMenu* menu, QWidget* dono);

enum class ImpressaoCertificado {
    Frente,
    Verso,
    FuncionarioComAssinatura,
    FuncionarioSemAssinatura,
    Certificado,
    ConteudoProgramatico,
    ListaPresenca,
};
// One print of the current certificate of cdsEmpCertificado (the preview).
void ImprimeCertificado(ImpressaoCertificado tipo);

// What "Gerar PDF" did: the files filed and the temporary attendees skipped.
struct ResultadoPDFCertificado {
    int gerados = 0;
    QStringList temporarios;
};
// "Gerar PDF" for the current certificate; the messages told as the screen tells them.
ResultadoPDFCertificado GeraPDFCertificado();

// "12(Doze)": the number and its words in proper case.
QString NumeroPorExtenso(int numero);

} // namespace qv::documents
