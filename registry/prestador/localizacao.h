#pragma once
// The parts of the provider registry that reach outside the provider row: the
// postal-code lookup and its geocoding with the map of the surroundings (on the
// main tab), and the tab "Assinatura Eletrônica" with the scanned signature and
// the digital certificate (an A1 file or a certificate of the user's store).
// They know their form through TContextoPrestador (contexto.h) only.
#include <QObject>
#include <QString>
#include <QStringList>

class QChar;
class QGroupBox;
class QLabel;
class TContextoPrestador;

namespace qv::data {
class TClientDataSet;
} // namespace qv::data
namespace qv::ui {
class TComboBox;
class TcxButton;
class TDBComboBox;
class TDBEdit;
class TDBImage;
} // namespace qv::ui

class TPrestadorLocalizacao : public QObject {
    Q_OBJECT
public:
    // The map goes at the end of `paginaDados` (its layout a box), below the
    // fields where `edtProCEP` is; the signature and the certificate fill
    // `tsAssinatura`.
    TPrestadorLocalizacao(
        TContextoPrestador* form, QWidget* paginaDados, QWidget* tsAssinatura, qv::ui::TDBEdit* edtProCEP);

    // Location.
    qv::ui::TDBEdit* edtProCEP = nullptr;
    QGroupBox* gbMapa = nullptr;
    qv::ui::TDBImage* imgMapa = nullptr;
    qv::ui::TcxButton *btnPesquisarMapa = nullptr, *btnLimparMapa = nullptr;
    QLabel* lblCoordenadas = nullptr;
    QString CepGeocodificado; // the postal code whose coordinates the row holds

    // Signature and certificate.
    qv::ui::TDBImage* imgAssinatura = nullptr;
    qv::ui::TcxButton *btnPesquisarAssinatura = nullptr, *btnLimparAssinatura = nullptr;
    qv::ui::TDBComboBox* cbxTipoCertificado = nullptr;
    QGroupBox *gbCertificadoA1 = nullptr, *gbCertificadoA3 = nullptr;
    QLabel* lblCertificadoA1 = nullptr;
    qv::ui::TcxButton* btnPesquisarA1 = nullptr;
    qv::ui::TDBEdit* edtSenhaA1 = nullptr;
    qv::ui::TComboBox* cbxCertificadoA3 = nullptr;
    QStringList SeriesA3; // the serial of each entry of cbxCertificadoA3
    QLabel* lblDescricaoA1 = nullptr; // the loaded A1 certificate, once its password opens it

    void CarregaCertificadosA3();
    // The row's pictures, coordinates and certificate shown (another provider in edit).
    void MostraImagensCertificado();
    void edtProCEPKeyPress(QChar& key);
    void edtProCEPExit();
    void btnPesquisarMapaClick();
    void btnLimparMapaClick();
    void btnPesquisarAssinaturaClick();
    void btnLimparAssinaturaClick();
    void cbxTipoCertificadoChange();
    void btnPesquisarA1Click();
    void cbxCertificadoA3Change(int index);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void montaMapa(QWidget* pagina);
    void montaAssinatura(QWidget* pagina);
    void descreveA1();
    qv::data::TClientDataSet* cdsProfissional() const;

    TContextoPrestador* form_;
    bool avisouGeocodificacao_ = false;
};
