#pragma once

// Made by `minisign -G -W`, then `minisign -S -t "version:0.1.48 file:velmora-desk"` (and
// with -l for the legacy form) over kSignedMessage. The secret keys were not kept.
namespace velmora::testing {

inline constexpr const char* kSignedMessage = "velmora-desk 0.1.48 package\n";

inline constexpr const char* kPublicKey =
    "untrusted comment: minisign public key DF7C9396A70DB5B6\n"
    "RWS2tQ2nlpN832IxMNWCAlrK2CD5CdFISG1MnqdcdYsJABy2Up2LBmC/\n";

inline constexpr const char* kOtherPublicKey =
    "untrusted comment: minisign public key B5AE718365D2DF8E\n"
    "RWSO39Jlg3GutcG7o9jfrSkRcaDL9vDVzwhPdycWjXJ6GBTJG2MF4OBl\n";

inline constexpr const char* kPrehashedSignature =
    "untrusted comment: signature from minisign secret key\n"
    "RUS2tQ2nlpN83y/A9e0Uue/"
    "U0cZggKnROwxuPnYQn+vdYLbT6atYILaazY6hC+U79UjgG2kSZlTFR5QD4F72nKRQEBTCEjSDQQc=\n"
    "trusted comment: version:0.1.48 file:velmora-desk\n"
    "0vRheY+teQEURyF/O6c99v6ZBKs9ZHKS+8boL0O2nPmbidbgMWv+N/9AhmSGFoWE6+E3y7tb6kz6TJ3yUKuyAw==\n";

inline constexpr const char* kLegacySignature =
    "untrusted comment: signature from minisign secret key\n"
    "RWS2tQ2nlpN836GkIdMmnADTMe+VMzziqWPNuHwLWu0tjejvhTt/UQYRKFRXrmG0mMbGspEuyIWDNhOkFuU1x/mrhmtJl/"
    "+CFg0=\n"
    "trusted comment: version:0.1.48 file:velmora-desk\n"
    "2EBxYIiTsy/ztBaenBRcwtv76uUfiO6E/GRs7GpCuiL665LurJnc6STIy/PRB9ryov3Mc0v2wWeV6FQh2KjLCQ==\n";

// The same message and trusted comment, signed by the other key.
inline constexpr const char* kOtherKeySignature =
    "untrusted comment: signature from minisign secret key\n"
    "RUSO39Jlg3GutW+NJDJAt49s21VfJuiHs8jo8T25ob9RrCCiJqYeg6HEjeKtpqiel2gS55R/"
    "FuPqOEbGBEKfQPGq4B96WNbTkQo=\n"
    "trusted comment: version:0.1.48 file:velmora-desk\n"
    "PLP0spOquZPso8nWfbjMXNUMy0o9Qqx69AdqpiY/Fnt0jVFLQnK9vGjmvfMGUY6Q6BqeyDK/+22WUYEWhBdZCA==\n";

}  // namespace velmora::testing
