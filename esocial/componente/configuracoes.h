#pragma once
// The eSocial component's settings (`TConfiguracoeseSocial`): the general
// group (layout version, employer and transmitter, employer type, the save and
// schema-message switches, the library choices), the file group (save, schema
// and event folders), the web-service group (environment, time-out, the
// envelope-copy switch and the service table) and their INI form.
//
// The service table names the government's service addresses of each
// environment: an INI text with the sections "eSocial_H" (restricted
// production) and "eSocial_P" (production), each with the keys
// "EnviarLoteEventos", "ConsultarLoteEventos", "ConsultarIdentificadoresEventos"
// and "DownloadEventos". The host names are the installation's: the file named
// by the setting QUILVANE_ESOCIAL_SERVICOS. A value that names only the scheme,
// host and port takes the service's fixed path.
#include "esocial/componente/tabelas.h"

#include <QDate>
#include <QString>

namespace qv::esocial {

enum TSSLCryptLib { cryNone, cryOpenSSL, cryCapicom, cryWinCrypt };
enum TSSLHttpLib { httpNone, httpWinINet, httpWinHttp, httpOpenSSL, httpIndy };
enum TSSLXmlSignLib { xsNone, xsXmlSec, xsMsXml, xsMsXmlCapicom, xsLibXml2 };

// The setting that names the service table file.
inline constexpr char kAjusteServicosESocial[] = "QUILVANE_ESOCIAL_SERVICOS";

struct TGeralConfeSocial {
    TVersaoeSocial VersaoDF = ve02_04_01;
    // The employer's and the transmitter's CNPJ or CPF, as stored (a mask may come with them).
    QString IdEmpregador;
    QString IdTransmissor;
    TEmpregador TipoEmpregador = tePessoaJuridica;
    bool Salvar = true;
    bool ExibirErroSchema = true;
    TSSLCryptLib SSLCryptLib = cryNone;
    TSSLHttpLib SSLHttpLib = httpNone;
    TSSLXmlSignLib SSLXmlSignLib = xsNone;
};

struct TArquivosConfeSocial {
    bool EmissaoPatheSocial = false;
    QString PatheSocial;
    // Empty: the application's folder followed by "Docs".
    QString PathSalvar;
    // Ends with a path delimiter when set; empty: the application's folder followed by "Schemas".
    QString PathSchemas;
    bool Salvar = true;
    // Folder splitting (off by default): a folder per CNPJ, a folder per month "yyyymm".
    bool SepararPorCNPJ = false;
    bool SepararPorMes = false;

    // The save folder with a trailing delimiter.
    QString GetPathSalvar() const;
    // The schema folder with a trailing delimiter.
    QString GetPathSchemas() const;
    // The folder of the event files: PatheSocial, or the save folder when it
    // is empty, extended by the splitting options; a trailing delimiter.
    QString GetPatheSocial(const QString& CNPJ, const QDate& data) const;
};

struct TWebServicesConfeSocial {
    TpcnTipoAmbiente Ambiente = taHomologacao;
    int TimeOut = 5000; // milliseconds
    // Copies of the whole envelopes beside the request and reply files.
    bool Salvar = false;
    // The service table file; empty: the file the setting names.
    QString ArquivoServicos;

    // The service table file in use (ArquivoServicos or the setting).
    QString TabelaServicos() const;
};

class TConfiguracoeseSocial {
public:
    static constexpr char SecaoIni[] = "eSocial";
    static constexpr char NomeServicos[] = "ACBreSocialServicos";

    TGeralConfeSocial Geral;
    TArquivosConfeSocial Arquivos;
    TWebServicesConfeSocial WebServices;

    void Assign(const TConfiguracoeseSocial& origem) { *this = origem; }
    // The INI form: the section "eSocial" with "VersaoDF", "IdTransmissor",
    // "IdEmpregador", "TipoEmpregador", "EmissaoPatheSocial" and "PatheSocial".
    void GravarIni(const QString& arquivo) const;
    void LerIni(const QString& arquivo);
};

// The fixed path of a service on the government's hosts.
QString CaminhoServicoESocial(TLayOut servico);

// The address of `servico` for `ambiente` in the service table `arquivo`:
// empty when the file is missing, unreadable or has no such key. Raises
// EACBreSocialException when the value is not an https address.
QString LeEnderecoServicoESocial(const QString& arquivo, TpcnTipoAmbiente ambiente, TLayOut servico);

} // namespace qv::esocial
