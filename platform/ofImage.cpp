#include "ofImage.h"

// Placeholder until the decoder lands.
template <typename PixelType>
struct ofImage_<PixelType>::Data {};

template <typename PixelType>
ofImage_<PixelType>::ofImage_() : data(nullptr) {}
template <typename PixelType>
ofImage_<PixelType>::~ofImage_() = default;
template <typename PixelType>
ofImage_<PixelType>::ofImage_(const ofImage_ &) : data(nullptr) {}
template <typename PixelType>
ofImage_<PixelType> & ofImage_<PixelType>::operator=(const ofImage_ &) { return *this; }
template <typename PixelType>
bool ofImage_<PixelType>::load(const std::filesystem::path &) { return false; }
template <typename PixelType>
bool ofImage_<PixelType>::isAllocated() const { return false; }
template <typename PixelType>
float ofImage_<PixelType>::getWidth() const { return 0; }
template <typename PixelType>
float ofImage_<PixelType>::getHeight() const { return 0; }
template <typename PixelType>
void ofImage_<PixelType>::draw(float, float, float, float) const {}
template <typename PixelType>
void ofImage_<PixelType>::clear() {}

template class ofImage_<unsigned char>;
