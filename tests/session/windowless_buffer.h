// The instrument buffer with its reply window hidden: every reader takes
// its bytes one read at a time, as before the window existed.
#pragma once

#include "session/instr_buffer.h"

// Only the members overridden here reach inner_. The window is not among them, so callers get
// whatever IIoBuffer itself answers for it and must fall back to the plain reads. Adding a
// forwarder for it would defeat the class.
class WindowlessBuffer final : public IIoBuffer {
 public:
  // The pointer is stored unchecked and every override dereferences it, so it must not be null.
  explicit WindowlessBuffer(CInstrBuffer* inner) : inner_(inner) {}
  HRESULT Read(char* ch) override { return inner_->Read(ch); }
  HRESULT Read(BSTR* t, int32_t n, int32_t* d, bool f) override { return inner_->Read(t, n, d, f); }
  HRESULT Read(SAFEARRAY* a, int32_t n, int32_t* d, bool f) override { return inner_->Read(a, n, d, f); }
  HRESULT Read(char* b, int32_t n, int32_t* d, bool f) override { return inner_->Read(b, n, d, f); }
  HRESULT Read(uint8_t* b, int32_t n, int32_t* d, bool f) override { return inner_->Read(b, n, d, f); }
  // The read position lives in inner_, so a byte read through this wrapper can be pushed back
  // here, and calls made directly on inner_ move the same position.
  HRESULT PushBack() override { return inner_->PushBack(); }
  HRESULT ReadBinary(uint8_t* b, int32_t n, int32_t* d, bool f) override {
    return inner_->ReadBinary(b, n, d, f);
  }
  HRESULT Write(char c, bool f) override { return inner_->Write(c, f); }
  HRESULT Write(BSTR t, int32_t* k, bool f) override { return inner_->Write(t, k, f); }
  HRESULT Write(SAFEARRAY* a, int32_t n, int32_t* k, bool f) override { return inner_->Write(a, n, k, f); }
  HRESULT Write(const char* t, int32_t* k, bool f) override { return inner_->Write(t, k, f); }
  HRESULT Write(const uint8_t* b, int32_t n, int32_t* k, bool f) override {
    return inner_->Write(b, n, k, f);
  }
  HRESULT FlushRead() override { return inner_->FlushRead(); }
  HRESULT FlushWrite(bool e) override { return inner_->FlushWrite(e); }
  HRESULT SetBufferSize(int32_t w, int32_t n) override { return inner_->SetBufferSize(w, n); }
  HRESULT GetReadBufferSize(int32_t* n) override { return inner_->GetReadBufferSize(n); }
  HRESULT GetWriteBufferSize(int32_t* n) override { return inner_->GetWriteBufferSize(n); }
  bool GetByteSwapEnabled() override { return inner_->GetByteSwapEnabled(); }
  void SetByteSwapEnabled(bool on) override { inner_->SetByteSwapEnabled(on); }

 private:
  // Not owned: nothing here releases it, so the wrapped buffer must outlive this object.
  CInstrBuffer* inner_;
};
