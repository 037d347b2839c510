// C interface of the VIREL-M board driver library (libvirelm.so).
//
// Every function that acts on an open device takes the address of the one-byte
// device index first and returns 0 on success; on failure GetErrorMessage()
// gives the driver's text. No function lets an exception out.
// Record layouts are little-endian; address fields have the platform's pointer size.
#ifndef VIRELM_H
#define VIRELM_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define VIRELM_API __attribute__((visibility("default")))

// Block-table header filled by MasterGetBuffers.
typedef struct TMapMemData {
    uint32_t Count;      // filled by the driver
    void* Buffers;       // first of the 68 block descriptors
    uintptr_t Reserved0; // the driver's
    uintptr_t Reserved1; // the driver's
} TMapMemData;

// One block of the DMA table: 4 x channel + k for channels 0..15, 64 + k for the IQ stream.
typedef struct BlockDescriptor {
    uint32_t Size;      // block size in bytes, written by the program
    void* Data;         // block data, read by the reader threads
    uint8_t Driver[24]; // the driver's own
} BlockDescriptor;

// Register access pair: byte address (register index x 4) and value.
typedef struct TRegPair {
    uint32_t Address;
    uint32_t Value;
} TRegPair;

enum { VIRELM_STREAMS = 17, VIRELM_BLOCKS_PER_STREAM = 4, VIRELM_BLOCKS = 68 };

// Largest block: every descriptor's data area holds this many bytes; Size may be 1 to this.
enum { VIRELM_BLOCK_CAPACITY = 131072 };

// Mode word of MasterStart.
#define VIRELM_MASTER_MODE 0x40000000u

// Result codes (0 = success). An injected fault answers with the code it was given.
#define VIRELM_OK 0
#define VIRELM_E_ARGUMENT 1  // null pointer, unknown FPGA name, register address out of range
#define VIRELM_E_NO_DEVICE 2 // no device with that index
#define VIRELM_E_NOT_OPEN 3  // the device is not open
#define VIRELM_E_BUSY 4      // the device is already open
#define VIRELM_E_OPEN 5      // the device failed to open
#define VIRELM_E_FILE 6      // image file missing, unreadable or empty
#define VIRELM_E_SEQUENCE 7  // call out of order (RAM image without the loader image, start without load)
#define VIRELM_E_TABLE 8     // block table not the driver's, or a block size out of range
#define VIRELM_E_INTERNAL 9  // unexpected failure inside the driver
#define VIRELM_E_DEVICE 10   // device failure (default code of an injected fault)

// Discovery and opening.
VIRELM_API int32_t DeviceSupportedCount(void);
VIRELM_API const char* GetFullDeviceName(uint8_t* index);
VIRELM_API int32_t CreateDeviceInstance(uint8_t* dev);
VIRELM_API uint8_t GetDeviceSlotID(uint8_t* dev);
VIRELM_API int32_t ReleaseDeviceInstance(uint8_t* dev);

// Firmware, ADC and converter.
VIRELM_API int32_t FPGALoad(uint8_t* dev, const char* fpgaName, const char* path);
VIRELM_API int32_t RAMLoad(uint8_t* dev, const char* path);
VIRELM_API int32_t ADCLoadMulti(uint8_t* dev);
VIRELM_API int32_t GetLConvertorType(uint8_t* dev, uint8_t* type);
VIRELM_API int32_t SetCarrierMulti(uint8_t* dev, double* hz);

// Identity texts: a 16-byte buffer, zero-terminated unless all 16 characters are used.
VIRELM_API int32_t GetModuleSerialNumber(uint8_t* dev, char* text16);
VIRELM_API int32_t GetModuleVersion(uint8_t* dev, char* text16);
VIRELM_API int32_t GetLConvertorSerialNumber(uint8_t* dev, char* text16);
VIRELM_API int32_t GetLConvertorVersion(uint8_t* dev, char* text16);
VIRELM_API int32_t GetFPGATemperature(uint8_t* dev, float* celsius);

// Block table and DMA.
VIRELM_API int32_t MasterGetBuffers(uint8_t* dev, TMapMemData* table);
VIRELM_API int32_t MasterLoad(uint8_t* dev, TMapMemData* table);
VIRELM_API int32_t MasterStart(uint8_t* dev, uint32_t* mode);
VIRELM_API int32_t MasterStop(uint8_t* dev);

// Register access.
VIRELM_API int32_t _devoutp(uint8_t* dev, TRegPair* pair);
VIRELM_API int32_t _devinp(uint8_t* dev, TRegPair* pair);

// Text of the last failure.
VIRELM_API const char* GetErrorMessage(void);

#ifdef __cplusplus
}
#endif

#endif
