/*
 * Builds the analyser's one table of detector functions on first use and returns a reference to
 * that same constant table to every caller that takes the default.
 */
#include "DetectorSet.h"

#include "Detectors.h"

const TDetectorSet& DefaultDetectors() {
    // The table is static constexpr, so it is built at compile time and the returned reference
    // stays valid. The designators must follow TDetectorSet's member order or this does not
    // compile.
    static constexpr TDetectorSet set{
        .Nsc12 = DetectNsc12,
        .Nsc34 = DetectNsc34,
        .Nsc78 = DetectNsc78,
        .Ssc12 = DetectSsc12,
        .Ssc34 = DetectSsc34,
        .Ssc78 = DetectSsc78,
        .Ssc34A = DetectSsc34A,
        .Ssc78A = DetectSsc78A,
        .Nsc12K8 = DetectNsc12K8,
        .Nsc56 = DetectNsc56,
        .Nsc23 = DetectNsc23,
        .Nsc34Dvb = DetectNsc34Dvb,
        .Nsc23Dvb = DetectNsc23Dvb,
        .Nsc56Dvb = DetectNsc56Dvb,
        .Nsc78Dvb = DetectNsc78Dvb,
        .Nsc12Bpsk = DetectNsc12Bpsk,
        .Ssc12Bpsk = DetectSsc12Bpsk,
        .Nsc12K8Bpsk = DetectNsc12K8Bpsk,
        .Trellis23 = DetectTrellis23,
        .BlockQpsk = DetectBlockQpsk,
        .BlockBpsk = DetectBlockBpsk,
        .Block8psk = DetectBlock8psk,
        .Ldpc8pskConventional = DetectLdpc8pskConventional,
        .Block16qamEn300744 = DetectBlock16qamEn300744,
        .Block16qamAha = DetectBlock16qamAha,
    };
    return set;
}
